#include "frmnotasaidaconsultanfe.h"

#include "nfeentrada.h"
#include "nfelistatela.h"

#include "notaeletronica.h"

#include "config.h"
#include "empresa.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace frmconsultanfe {

QString Data(const TKxField* campo)
{
    return !campo || campo->IsNull() ? QString() : campo->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString Valor(const TKxField* campo)
{
    return !campo || campo->IsNull() ? QString() : KxFormatDecimal(campo->AsBCD().Rescaled(2));
}

}  // namespace frmconsultanfe

TFrmNotaSaidaConsultaNFE::TFrmNotaSaidaConsultaNFE(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmNotaSaidaConsultaNFE"));
    setWindowTitle(QStringLiteral("Consulta"));
    auto* layout = new QVBoxLayout(ClientArea());
    const auto campo = [this](QFormLayout* form, const char* nome, const QString& rotulo) {
        auto* edit = new QLineEdit(ClientArea());
        edit->setObjectName(QString::fromLatin1(nome));
        edit->setReadOnly(true);
        form->addRow(rotulo, edit);
        return edit;
    };
    auto* nfe = new QGroupBox(QStringLiteral("Nota Fiscal Eletrônica"), ClientArea());
    auto* formNfe = new QFormLayout(nfe);
    edNumeroNfe = campo(formNfe, "edNumeroNfe", QStringLiteral("Número"));
    edCodVerificacao = campo(formNfe, "edCodVerificacao", QStringLiteral("Cód. Verificação"));
    edCodVerificacao->setMaxLength(8);
    edEmissao = campo(formNfe, "edEmissao", QStringLiteral("Emissão"));
    edLeitura = campo(formNfe, "edLeitura", QStringLiteral("Leitura"));
    edVlrCredito = campo(formNfe, "edVlrCredito", QStringLiteral("Vlr. Crédito"));
    edVlrIss = campo(formNfe, "edVlrIss", QStringLiteral("Vlr. ISS"));
    layout->addWidget(nfe);
    auto* rps = new QGroupBox(QStringLiteral("RPS"), ClientArea());
    auto* formRps = new QFormLayout(rps);
    edNumeroRps = campo(formRps, "edNumeroRps", QStringLiteral("Número"));
    edSerie = campo(formRps, "edSerie", QStringLiteral("Série"));
    edTransmissao = campo(formRps, "edTransmissao", QStringLiteral("Transmissão"));
    layout->addWidget(rps);
    pnlLink = new QGroupBox(QStringLiteral("Link:"), ClientArea());
    auto* link = new QHBoxLayout(pnlLink);
    lblLink = new QLabel(pnlLink);
    lblLink->setWordWrap(true);
    btnAbrir = new QPushButton(QStringLiteral("Abrir"), pnlLink);
    link->addWidget(lblLink, 1);
    link->addWidget(btnAbrir);
    layout->addWidget(pnlLink);
    auto* botoes = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("Gravar"), ClientArea());
    btnFechar = new QPushButton(QStringLiteral("Fechar"), ClientArea());
    botoes->addStretch(1);
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    connect(btnAbrir, &QPushButton::clicked, this, [this] { KxProtege([this] { AbrirClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { KxProtege([this] { GravarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmNotaSaidaConsultaNFE::~TFrmNotaSaidaConsultaNFE() = default;

void TFrmNotaSaidaConsultaNFE::SetNota(const QString& numero, const QString& serie, qint64 pkNota)
{
    m_numero = numero;
    m_serie = serie;
    m_pkNota = pkNota;
}

void TFrmNotaSaidaConsultaNFE::FormActivate()
{
    // The query runs at the first activation only: the window is activated
    // again each time a message box over it closes, and a new query would wipe
    // the number, code and date the administrator is correcting (and show
    // "RPS não encontrada." again after every close). Gravar queries again.
    const bool primeira = !FormAtivado();
    TGRFrmPadrao::FormActivate();
    if (primeira)
        KxProtege([this] { Consulta(); });
}

void TFrmNotaSaidaConsultaNFE::Consulta()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    std::unique_ptr<TKxDataSet> nota =
        TNFEEletronicaConsultaDAO::SqlNotaEletronica(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas), m_numero,
                                                     m_serie, {}, {})
            .CriaQuery();
    nota->Open();
    const bool administrador = RunTimeSession()->GetERPInfo()->AdminLogin;
    btnGravar->setVisible(administrador);
    for (QLineEdit* edit : {edNumeroNfe, edCodVerificacao, edEmissao})
        edit->setReadOnly(!administrador);
    m_pkNotaEletronica = 0;
    m_link.clear();
    lblLink->clear();
    pnlLink->setEnabled(false);
    edNumeroRps->setText(m_numero);
    edSerie->setText(m_serie);
    if (nota->IsEmpty()) {
        Mensagem(QStringLiteral("RPS não encontrada."), 0);
        return;
    }
    const auto texto = [&nota](const char* nome) { return nota->FieldByName(QString::fromLatin1(nome))->AsString().trimmed(); };
    m_pkNotaEletronica = nota->FieldByName(QStringLiteral("PK_NOTAELETRONICA"))->AsLargeInt();
    edNumeroNfe->setText(texto("NUMERONFE"));
    edCodVerificacao->setText(texto("CODVERIFICACAO"));
    edEmissao->setText(frmconsultanfe::Data(nota->FieldByName(QStringLiteral("DTEMISSAONFE"))));
    edLeitura->setText(frmconsultanfe::Data(nota->FieldByName(QStringLiteral("DTLEITURA"))));
    edVlrCredito->setText(frmconsultanfe::Valor(nota->FieldByName(QStringLiteral("VLRCREDITO"))));
    edVlrIss->setText(frmconsultanfe::Valor(nota->FieldByName(QStringLiteral("VLRISSLIDO"))));
    edNumeroRps->setText(texto("NUMERO"));
    edSerie->setText(texto("FK_SERIENOTA"));
    edTransmissao->setText(frmconsultanfe::Data(nota->FieldByName(QStringLiteral("DTTRANSMISSAO"))));
    if (texto("CODVERIFICACAO").isEmpty())
        return;
    QString modelo = RunTimeSession()->GetSession()->GetConfig()->GetValue(QStringLiteral("LinkNFEletronica")).toString();
    if (modelo.trimmed().isEmpty())
        modelo = empresa->GetFieldAsString(TEmpresa::LinkNFSePref);
    m_link = TNFEEletronicaConsultaDAO::Link(modelo, empresa->GetFieldAsString(TEmpresa::ccm), texto("NUMERONFE"),
                                             texto("CODVERIFICACAO"));
    lblLink->setText(m_link);
    pnlLink->setEnabled(true);
}

void TFrmNotaSaidaConsultaNFE::AbrirClick()
{
    const QUrl endereco(m_link);
    if (m_link.isEmpty() || (endereco.scheme() != QLatin1String("https") && endereco.scheme() != QLatin1String("http")))
        throw EKxError(QStringLiteral("-O link da NFS-e não é uma página da web: ") + m_link);
    TNfeTelasSefaz::AbreUrl(endereco);
}

void TFrmNotaSaidaConsultaNFE::GravarClick()
{
    if (!RunTimeSession()->GetERPInfo()->AdminLogin)
        throw EKxError(QStringLiteral("-Somente o login do administrador pode alterar a NFS-e."));
    QDate emissao;
    if (!edEmissao->text().trimmed().isEmpty())
        emissao = TNfeTelasSefaz::LeData(edEmissao->text());
    TNotaEletronica nota;
    if (!m_pkNotaEletronica || !nota.LoadByPk(m_pkNotaEletronica) || nota.IsEmpty()) {
        nota.LoadNew();
        nota.Append();
    } else {
        nota.Edit();
    }
    nota.SetFieldAsString(TNotaEletronica::numeronfe, edNumeroNfe->text().trimmed());
    nota.SetFieldAsString(TNotaEletronica::codverificacao, edCodVerificacao->text().trimmed());
    if (emissao.isValid())
        nota.SetFieldAsDateTime(TNotaEletronica::dtemissaonfe, QDateTime(emissao, QTime(0, 0)));
    else
        nota.SetFieldNull(TNotaEletronica::dtemissaonfe);
    nota.SetFieldAsInteger(TNotaEletronica::fk_pedidonota, m_pkNota);
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    for (int coluna : {int(TNotaEletronica::fk_cooperador_envio), int(TNotaEletronica::fk_cooperador_retorno)}) {
        if (usuario > 0)
            nota.SetFieldAsInteger(coluna, usuario);
        else
            nota.SetFieldNull(coluna);
    }
    TKxTransacao transacao(GetDefaultConnection());
    nota.Post();
    nota.ApplyUpdates(0);
    transacao.Commit();
    m_pkNotaEletronica = nota.GetFieldAsLargeInt(TNotaEletronica::pk_notaeletronica);
    Consulta();
}

void ExecutaConsultaNotaEletronica(const QString& numero, const QString& serie, qint64 pkNota)
{
    TFrmNotaSaidaConsultaNFE tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetNota(numero, serie, pkNota);
    tela.CreateForm();
    KxExecModal(&tela);
}

#include "frminutilizarnfesefaz.h"

#include "certificadoa1.h"
#include "nfeconfiguracao.h"
#include "nfewebservice.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace frminutilizarnfe {

// The session company's authority, certificate and CNPJ.
TNfeResposta EnviaPelaSessao(const TInutilizacaoCampos& campos)
{
    TCertificadoA1 certificado;
    TNfeWebService::AbreCertificadoDaSessao(certificado);
    TNfeWebService servico(certificado, TNfeWebService::ConfiguracaoDaSessao());
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return TInutilizacaoNFeHandle::Inutiliza(servico, campos, empresa->GetFieldAsString(TEmpresa::CNPJ),
                                             RunTimeSession()->GetERPInfo()->NomeCooperador);
}

QLineEdit* Campo(QFormLayout* layout, const QString& nome, const QString& rotulo, int tamanho)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(nome);
    edit->setMaxLength(tamanho);
    layout->addRow(rotulo, edit);
    return edit;
}

} // namespace frminutilizarnfe

std::function<TNfeResposta(const TInutilizacaoCampos&)> TFrmInutilizarNFeSefaz::Envia = frminutilizarnfe::EnviaPelaSessao;

TFrmInutilizarNFeSefaz::TFrmInutilizarNFeSefaz(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setWindowTitle(QStringLiteral("Inutilzar Números NF-e."));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* principal = new QVBoxLayout(this);
    LblAmbiente = new QLabel(this);
    LblAmbiente->setObjectName(QStringLiteral("LblAmbiente"));
    principal->addWidget(LblAmbiente);
    auto* campos = new QFormLayout;
    Ano = frminutilizarnfe::Campo(campos, QStringLiteral("Ano"), QStringLiteral("Ano (AA)"), 2);
    Modelo = frminutilizarnfe::Campo(campos, QStringLiteral("Modelo"), QStringLiteral("Modelo"), 2);
    Serie = frminutilizarnfe::Campo(campos, QStringLiteral("Serie"), QStringLiteral("Série"), 3);
    NumIni = frminutilizarnfe::Campo(campos, QStringLiteral("NumIni"), QStringLiteral("Número Inicial"), 9);
    NumFim = frminutilizarnfe::Campo(campos, QStringLiteral("NumFim"), QStringLiteral("Número Final"), 9);
    justificativa = frminutilizarnfe::Campo(campos, QStringLiteral("justificativa"),
                                            QStringLiteral("Justificativa (min. 15 caracteres)"), 255);
    principal->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    BtnInult = new QPushButton(QStringLiteral("Inutilizar"), this);
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnHistorico = new TLookUpForm(this);
    BtnHistorico->setText(QStringLiteral("Histórico"));
    BtnHistorico->Title = QStringLiteral("Histórico");
    BtnHistorico->AutoExec = true;
    BtnHistorico->SetSQL({QStringLiteral("Select * From InutilizacaoNFe")});
    botoes->addStretch(1);
    botoes->addWidget(BtnHistorico);
    botoes->addWidget(BtnInult);
    botoes->addWidget(BtnFechar);
    principal->addLayout(botoes);

    connect(NumIni, &QLineEdit::editingFinished, this, [this] { NumIniExit(); });
    connect(BtnInult, &QPushButton::clicked, this, [this] { BtnInultClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { close(); });
}

TFrmInutilizarNFeSefaz::~TFrmInutilizarNFeSefaz() = default;

void TFrmInutilizarNFeSefaz::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    BtnHistorico->SetConnection(GetDefaultConnection());
    Ano->setText(QDate::currentDate().toString(QStringLiteral("yy")));
    QString ambiente;
    try {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        ambiente = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia)).AmbienteNFe;
    } catch (const std::exception&) {
        // Without a preference row the authority is not reachable anyway; the label says homologation.
    }
    LblAmbiente->setText(TNfeConfiguracao::RotuloAmbiente(ambiente));
}

TInutilizacaoCampos TFrmInutilizarNFeSefaz::Campos() const
{
    return {Ano->text(), Modelo->text(), Serie->text(), NumIni->text(), NumFim->text(), justificativa->text()};
}

void TFrmInutilizarNFeSefaz::NumIniExit()
{
    NumFim->setText(NumIni->text());
}

void TFrmInutilizarNFeSefaz::BtnInultClick()
{
    KxProtege([&] {
        // Refused before anything is sent: the checks here, the overlap in the handle.
        TInutilizacaoNFeHandle::ValidaCampos(Campos());
        const TNfeResposta resposta = Envia(Campos());
        KxShowMessage(resposta.xMotivo);
    });
}

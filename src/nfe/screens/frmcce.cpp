#include "frmcce.h"

#include "nfeemail.h"
#include "nfeentrada.h"
#include "nfelistatela.h"

#include "cce.h"
#include "cceimpressao.h"
#include "ccehandle.h"
#include "certificadoa1.h"
#include "nfewebservice.h"

#include "empresa.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "kxsendmail.h"
#include "lookupform.h"
#include "municipio.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace frmcce {

const char* const TextoLegal =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art.  7o  do  Convenio  S/N,  de  15  de  dezembro  de  "
    "1970  e \r\npode  ser  utilizada  para  regularizacao  de  erro  ocorrido  na emissao de documento fiscal, desde "
    "que o erro nao esteja \r\nrelacionado  com:  I  -  as  variaveis  que  determinam  o  valor do imposto tais como: "
    "base de calculo, aliquota, diferenca \r\nde preco, quantidade, valor da operacao ou da prestacao; II - a correcao "
    "de dados cadastrais que implique mudanca do \r\nremetente ou do destinatario; III - a data de emissao ou de saida.";

TCCeImpressao::TEmitente Emitente()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TCCeImpressao::TEmitente e;
    e.Nome = empresa->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed();
    e.Fone = (empresa->GetFieldAsString(TEmpresa::ddd) + empresa->GetFieldAsString(TEmpresa::telefone)).trimmed();
    e.Endereco = empresa->GetFieldAsString(TEmpresa::endereco).trimmed();
    e.Numero = empresa->GetFieldAsString(TEmpresa::numero).trimmed();
    e.Bairro = empresa->GetFieldAsString(TEmpresa::bairro).trimmed();
    e.Cep = empresa->GetFieldAsString(TEmpresa::cep).trimmed();
    if (TMunicipio* municipio = empresa->GetMunicipio()) {
        e.Cidade = municipio->GetFieldAsString(TMunicipio::Municipio).trimmed();
        e.Uf = municipio->GetFieldAsString(TMunicipio::Fk_UF).trimmed();
    }
    return e;
}

}  // namespace frmcce

std::function<void(QWidget*, const TCCeImpressao&)> TFrmCCe::MostraCarta = [](QWidget* parent,
                                                                              const TCCeImpressao& carta) {
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog previa(&impressora, parent);
    previa.setWindowTitle(QStringLiteral("Carta de Correção Eletronica"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&carta](QPrinter* destino) { carta.Imprime(destino); });
    previa.exec();
};

TFrmCCe::TFrmCCe(QWidget* parent) : TfrmPadraoBusiness(parent), m_carta(new TCCe(this))
{
    setObjectName(QStringLiteral("FrmCCe"));
    setWindowTitle(QStringLiteral("Carta de Correção Eletronica"));
    LookUpForm->SetSQL({QStringLiteral("Select Pk_CCe as \"Código\", Seq as Sequencia, dataHora as Data From CCe "
                                       "Where Fk_PedidoNota = :PKNOTA")});
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    lblCondicoes = new QLabel(QString::fromLatin1(frmcce::TextoLegal).remove(QLatin1Char('\r')), KxPagDados);
    lblCondicoes->setWordWrap(true);
    pagina->addWidget(lblCondicoes);

    pnlTexto = new QWidget(KxPagDados);
    pnlTexto->setObjectName(QStringLiteral("pnlTexto"));
    auto* texto = new QGridLayout(pnlTexto);
    const auto campo = [this](QWidget* pai, const char* nome, const QString& rotulo, const QString& coluna) {
        auto* edit = new TKxDBEdit(pai);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->SetCaption(rotulo);
        edit->SetDataSource(DS);
        edit->SetDataField(coluna);
        edit->SetReadOnly(true);
        return edit;
    };
    edSeq = campo(pnlTexto, "edSeq", QStringLiteral("Sequencia"), QStringLiteral("SEQ"));
    edDataHora = campo(pnlTexto, "edDataHora", QStringLiteral("Data / Hora"), QStringLiteral("DATAHORA"));
    lblMensagem = new QLabel(QStringLiteral("Mensagem: (0)"), pnlTexto);
    MMsg = new TKxDBMemo(pnlTexto);
    MMsg->setObjectName(QStringLiteral("MMsg"));
    MMsg->SetDataSource(DS);
    MMsg->SetDataField(QStringLiteral("MENSAGEM"));
    texto->addWidget(edSeq, 0, 0);
    texto->addWidget(edDataHora, 0, 1);
    texto->addWidget(lblMensagem, 1, 0, 1, 2);
    texto->addWidget(MMsg, 2, 0, 1, 2);
    pagina->addWidget(pnlTexto, 1);

    gbBotoes = new QWidget(KxPagDados);
    gbBotoes->setObjectName(QStringLiteral("gbBotoes"));
    auto* botoes = new QHBoxLayout(gbBotoes);
    const auto botao = [this](const char* nome, const QString& rotulo) {
        auto* b = new QPushButton(rotulo, gbBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    btnEnviarCCe = botao("btnEnviarCCe", QStringLiteral("Enviar CC-e"));
    btnEnviarXMLCCe = botao("btnEnviarXMLCCe", QStringLiteral("Enviar XML Cliente"));
    btnExportar = botao("btnExportar", QStringLiteral("Exportar XML"));
    btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir Carta"));
    for (QPushButton* b : {btnEnviarCCe, btnEnviarXMLCCe, btnExportar, btnImprimir})
        botoes->addWidget(b);
    edIdEvento = campo(gbBotoes, "edIdEvento", QStringLiteral("ID Evento"), QStringLiteral("IDEVENTO"));
    edSituacao = campo(gbBotoes, "edSituacao", QStringLiteral("Situação"), QStringLiteral("SITUACAO"));
    botoes->addWidget(edIdEvento);
    botoes->addWidget(edSituacao, 1);
    pagina->addWidget(gbBotoes);

    connect(btnEnviarCCe, &QPushButton::clicked, this, [this] { KxProtege([this] { btnEnviarCCeClick(); }); });
    connect(btnEnviarXMLCCe, &QPushButton::clicked, this, [this] { KxProtege([this] { btnEnviarXMLCCeClick(); }); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { KxProtege([this] { btnExportarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
    connect(MMsg, &QPlainTextEdit::textChanged, this, [this] { MMsgChange(); });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPaineis(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaPaineis(); };
    AtualizaPaineis();
}

TFrmCCe::~TFrmCCe()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmCCe::SetNota(qint64 pkNota)
{
    m_pkNota = pkNota;
    TKxSearchParam& nota = LookUpForm->Parameters().ParamByName(QStringLiteral("PKNOTA"));
    nota.DataType = ftInteger;
    nota.Value = pkNota;
}

void TFrmCCe::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_carta);
}

void TFrmCCe::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    LookUpForm->RefreshSearch();
}

void TFrmCCe::MMsgChange()
{
    lblMensagem->setText(QStringLiteral("Mensagem: (%1)").arg(MMsg->toPlainText().size()));
}

void TFrmCCe::AtualizaPaineis()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlTexto->setEnabled(editando);
    // A letter is saved before it can be sent.
    const bool navegando = estado == dsBrowse && m_carta->Active() && !m_carta->IsEmpty()
                           && m_carta->GetFieldAsLargeInt(TCCe::Pk_CCe) > 0;
    gbBotoes->setEnabled(navegando);
    btnEnviarCCe->setEnabled(navegando && !m_carta->Registrada());
}

void TFrmCCe::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo) {
        // The sequence is given when the letter is saved: the note's highest + 1, read in that save.
        m_carta->SetFieldAsDateTime(TCCe::DataHora, GetDefaultConnection()->DATETIME());
        m_carta->SetFieldAsInteger(TCCe::Fk_PedidoNota, m_pkNota);
        m_carta->SetFieldAsString(TCCe::Mensagem,
                                  QStringLiteral("NF-e número: ") + TCCeHandle::DadosNota(m_pkNota).Numero);
    } else if (operation == kxNavGravar) {
        LookUpForm->RefreshSearch();
    }
    AtualizaPaineis();
}

qint64 TFrmCCe::CartaAtual() const
{
    if (!m_carta->Active() || m_carta->IsEmpty() || m_carta->GetFieldAsLargeInt(TCCe::Pk_CCe) <= 0)
        throw EKxError(QStringLiteral("-Grave a carta de correção antes."));
    return m_carta->GetFieldAsLargeInt(TCCe::Pk_CCe);
}

void TFrmCCe::btnEnviarCCeClick()
{
    const qint64 pk = CartaAtual();
    TCertificadoA1 certificado;
    TNfeTelasSefaz::AbreCertificado(certificado);
    const TCCeHandle::TResultado resultado = TCCeHandle::Envia(pk, certificado, TNfeTelasSefaz::Configuracao());
    CarregaBusiness(pk);
    AtualizaPaineis();
    KxShowMessage(resultado.Situacao.isEmpty() ? resultado.cStat : resultado.Situacao);
}

void TFrmCCe::btnExportarClick()
{
    CartaAtual();
    const QString xml = m_carta->GetFieldAsString(TCCe::Xml);
    if (xml.isEmpty())
        throw EKxError(QStringLiteral("-A carta de correção ainda não foi registrada pela SEFAZ."));
    const QString arquivo = TNfeTelasSefaz::SalvaArquivo(
        this, QStringLiteral("CCe_") + m_carta->GetFieldAsString(TCCe::IdEvento).trimmed() + QStringLiteral(".xml"),
        QStringLiteral("XML (*.xml)"));
    if (arquivo.isEmpty())
        return;
    nfelistatela::GravaArquivo(arquivo, xml.toUtf8());
}

void TFrmCCe::btnImprimirClick()
{
    CartaAtual();
    const TCCeImpressao carta(m_carta->GetFieldAsString(TCCe::Xml).toUtf8(), frmcce::Emitente());
    MostraCarta(this, carta);
}

void TFrmCCe::btnEnviarXMLCCeClick()
{
    CartaAtual();
    const QByteArray xml = m_carta->GetFieldAsString(TCCe::Xml).toUtf8();
    if (xml.isEmpty())
        throw EKxError(QStringLiteral("-A carta de correção ainda não foi registrada pela SEFAZ."));
    const TCCeHandle::TDadosNota nota = TCCeHandle::DadosNota(m_pkNota);
    try {
        nfeemail::ConfereConta();
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(
            (nota.Chave.isEmpty() ? QStringLiteral("carta") : nota.Chave) + QStringLiteral("-cce.xml"));
        nfelistatela::GravaArquivo(arquivo, xml);
        const QString empresa =
            RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed();
        TKxSendMail mail;
        mail.SetNomeRemetente(RunTimeSession()->GetERPInfo()->NomeCooperador);
        mail.SetEmailDestinatario(nota.EmailCliente);
        mail.SetAssunto(QStringLiteral("Carta de Correção Eletronica - ") + empresa);
        mail.SetCorpo(QStringLiteral("Carta de Correção Eletronica Ref. a NF-e: ") + nota.Numero + QStringLiteral("\r\n")
                      + QStringLiteral("Chave da NF-e: ") + nota.Chave);
        mail.AddAnexo(arquivo);
        nfeemail::Envia(mail);
    } catch (const EKxError& erro) {
        throw EKxError(QStringLiteral("-Erro ao enviar o e-mail: ") + erro.Message());
    }
    KxShowMessage(QStringLiteral("Concluido."));
}

void TFrmCCe::Executa(qint64 pkNota)
{
    TFrmCCe tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetNota(pkNota);
    tela.CreateForm();
    KxExecModal(&tela);
}

void ExecutaCCe(qint64 pkNota)
{
    TFrmCCe::Executa(pkNota);
}

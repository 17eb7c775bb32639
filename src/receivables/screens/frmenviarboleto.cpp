#include "frmenviarboleto.h"

#include "enviarboletohandle.h"

#include "config.h"
#include "freeboletoimagem.h"
#include "frmenviarboletodados.h"
#include "impressaoboleto.h"
#include "kxedit.h"
#include "kxmemo.h"

#include "environmentpesist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsendmail.h"
#include "kxsql.h"
#include "formpadraogeral.h"
#include "manchaveconsultor.h"
#include "msgstack.h"
#include "perfilcnabservico.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmenviarboleto {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

} // namespace frmenviarboleto

std::function<void(TKxSendMail& mail)> TEnvioBoletoKxSendMail::EnviaEmail = [](TKxSendMail& mail) { mail.Send(); };

void TEnvioBoletoKxSendMail::Envia(const TMensagemBoleto& mensagem)
{
    TKxSendMail mail;
    mail.Html = true;
    mail.SetEmailDestinatario(mensagem.Destinatario);
    mail.SetAssunto(mensagem.Assunto);
    mail.SetCorpo(mensagem.CorpoHtml);
    if (mensagem.CopiaUsuario)
        mail.CC = TKxSendMail::UserSettings().Email;
    for (const QString& anexo : mensagem.Anexos)
        mail.AddAnexo(anexo);
    EnviaEmail(mail);
}

TfrmEnviarBoleto::TfrmEnviarBoleto(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TEnviarBoletoHandle>()), m_dsTitulo(new TKxDataSource(this))
{
    using namespace frmenviarboleto;
    setObjectName(QStringLiteral("frmEnviarBoleto"));
    setWindowTitle(QStringLiteral("Gerar / Enviar Boletos"));
    resize(900, 600);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(QStringLiteral("Filtros"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* grade = new QGridLayout;
    chkFiltrarVencimento = new QRadioButton(QStringLiteral("Filtrar Vencimento"), tsBegin);
    chkFiltrarVencimento->setObjectName(QStringLiteral("chkFiltrarVencimento"));
    chkFiltrarVencimento->setChecked(true);
    chkFiltrarEmissao = new QRadioButton(QString::fromUtf8("Filtrar Emissão"), tsBegin);
    chkFiltrarEmissao->setObjectName(QStringLiteral("chkFiltrarEmissao"));
    chkFiltrarNumero = new QRadioButton(QString::fromUtf8("Filtrar Número específico"), tsBegin);
    chkFiltrarNumero->setObjectName(QStringLiteral("chkFiltrarNumero"));
    dtVencimentoInicial = Data(tsBegin, "dtVencimentoInicial");
    dtVencimentoFinal = Data(tsBegin, "dtVencimentoFinal");
    dtInicial = Data(tsBegin, "dtInicial");
    dtFinal = Data(tsBegin, "dtFinal");
    FK_CONTACORRENTE = new QComboBox(tsBegin);
    FK_CONTACORRENTE->setObjectName(QStringLiteral("FK_CONTACORRENTE"));
    lbNumDocto = new QLineEdit(tsBegin);
    lbNumDocto->setObjectName(QStringLiteral("lbNumDocto"));
    lbNumDocto->setMaximumWidth(160);
    percentualMoraDia = new QLineEdit(QStringLiteral("0,00"), tsBegin);
    percentualMoraDia->setObjectName(QStringLiteral("percentualMoraDia"));
    percentualMoraDia->setMaximumWidth(90);
    enviarBoletoPorEmail = new QCheckBox(QStringLiteral("Enviar Boleto por E-Mail"), tsBegin);
    enviarBoletoPorEmail->setObjectName(QStringLiteral("enviarBoletoPorEmail"));
    enviarBoletoPorEmail->setChecked(true);
    CkbCopia = new QCheckBox(QString::fromUtf8("Recebe Cópia do e-mail"), tsBegin);
    CkbCopia->setObjectName(QStringLiteral("CkbCopia"));
    chkReprocessar = new QCheckBox(QString::fromUtf8("Reprocessar Nosso Número"), tsBegin);
    chkReprocessar->setObjectName(QStringLiteral("chkReprocessar"));
    auto* regra = new QGroupBox(QString::fromUtf8("Nosso Número"), tsBegin);
    auto* regras = new QVBoxLayout(regra);
    rgNumeroTitulo = new QRadioButton(QString::fromUtf8("Número do Título"), regra);
    rgNumeroBancario = new QRadioButton(QString::fromUtf8("Número Bancário"), regra);
    rgSequencial = new QRadioButton(QStringLiteral("Campo Sequencial (Perfil CNAB)"), regra);
    rgNumeroTitulo->setChecked(true);
    for (QRadioButton* botao : {rgNumeroTitulo, rgNumeroBancario, rgSequencial})
        regras->addWidget(botao);
    PerfilCnab = new QComboBox(tsBegin);
    PerfilCnab->setObjectName(QStringLiteral("PerfilCnab"));
    CkbImpressaoDireta = new QCheckBox(QStringLiteral("Enviar direto para Impressora"), tsBegin);
    CkbImpressaoDireta->setObjectName(QStringLiteral("CkbImpressaoDireta"));
    auto* modelo = new QGroupBox(QStringLiteral("Modelo Boleto"), tsBegin);
    modelo->setObjectName(QStringLiteral("RgModelo"));
    auto* modelos = new QHBoxLayout(modelo);
    rgConvencional = new QRadioButton(QStringLiteral("Convencional"), modelo);
    rgModeloNovo = new QRadioButton(QStringLiteral("Modelo Novo"), modelo);
    rgModeloNovo->setObjectName(QStringLiteral("rgModeloNovo"));
    rgConvencional->setChecked(true);
    modelos->addWidget(rgConvencional);
    modelos->addWidget(rgModeloNovo);
    auto* correspondente = new QGroupBox(QStringLiteral("Modo Correspondente"), tsBegin);
    auto* correspondentes = new QFormLayout(correspondente);
    EdtCedente = new QLineEdit(correspondente);
    EdtCedente->setObjectName(QStringLiteral("EdtCedente"));
    edtCIP = new QLineEdit(correspondente);
    edtCIP->setObjectName(QStringLiteral("edtCIP"));
    edtCIP->setMaximumWidth(90);
    correspondentes->addRow(QStringLiteral("Cedente"), EdtCedente);
    correspondentes->addRow(QStringLiteral("CIP"), edtCIP);
    pk_contratoTipo = new QComboBox(tsBegin);
    pk_contratoTipo->setObjectName(QStringLiteral("pk_contratoTipo"));
    btnDadosAdicionais = new QPushButton(QStringLiteral("Dados Adicionais"), tsBegin);
    btnDadosAdicionais->setObjectName(QStringLiteral("btnDadosAdicionais"));

    auto* vencimento = new QHBoxLayout;
    vencimento->addWidget(chkFiltrarVencimento);
    vencimento->addWidget(dtVencimentoInicial);
    vencimento->addWidget(dtVencimentoFinal);
    vencimento->addStretch(1);
    auto* emissao = new QHBoxLayout;
    emissao->addWidget(chkFiltrarEmissao);
    emissao->addWidget(dtInicial);
    emissao->addWidget(dtFinal);
    emissao->addStretch(1);
    auto* numero = new QHBoxLayout;
    numero->addWidget(chkFiltrarNumero);
    numero->addWidget(lbNumDocto);
    numero->addStretch(1);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Vencimento"), vencimento);
    campos->addRow(QString::fromUtf8("Emissão"), emissao);
    campos->addRow(QStringLiteral("Número Documento"), numero);
    campos->addRow(QStringLiteral("Conta Corrente"), FK_CONTACORRENTE);
    campos->addRow(QStringLiteral("% Mora ao Mês"), percentualMoraDia);
    campos->addRow(QStringLiteral("Perfil CNAB"), PerfilCnab);
    campos->addRow(QStringLiteral("Filtrar por Tipo de contrato"), pk_contratoTipo);
    campos->labelForField(pk_contratoTipo)->setObjectName(QStringLiteral("lblContratoTipo"));
    campos->addRow(QString(), btnDadosAdicionais);
    campos->addRow(correspondente);
    grade->addLayout(campos, 0, 0, 4, 1);
    grade->addWidget(regra, 0, 1);
    grade->addWidget(enviarBoletoPorEmail, 1, 1);
    grade->addWidget(CkbCopia, 2, 1);
    grade->addWidget(chkReprocessar, 3, 1);
    grade->addWidget(CkbImpressaoDireta, 4, 1);
    grade->addWidget(modelo, 5, 1);
    grade->setColumnStretch(0, 1);
    inicio->addLayout(grade);
    inicio->addStretch(1);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* titulos = new QVBoxLayout(TabSheet1);
    dbgTitulo = new TKxDbGrid(TabSheet1);
    dbgTitulo->setObjectName(QStringLiteral("dbgTitulo"));
    dbgTitulo->SetDataSource(m_dsTitulo);
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = QString();
    marca.Width = 30;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgTitulo->Columns() = {marca,
                            coluna(QStringLiteral("numDocto"), QStringLiteral("Documento"), 110),
                            coluna(QStringLiteral("nome"), QStringLiteral("Cliente"), 260),
                            coluna(QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), 90),
                            coluna(QStringLiteral("valorParcela"), QStringLiteral("Valor"), 90),
                            coluna(QStringLiteral("numBancario"), QString::fromUtf8("Nosso Número"), 110)};
    dbgTitulo->ColumnsChanged();
    dbgTitulo->SetCheckField(true);
    dbgTitulo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    titulos->addWidget(dbgTitulo, 1);
    auto* botoes = new QHBoxLayout;
    auto* btnTodos = new QPushButton(QStringLiteral("Todos"), TabSheet1);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    auto* btnNenhum = new QPushButton(QStringLiteral("Nenhum"), TabSheet1);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    botoes->addWidget(btnTodos);
    botoes->addWidget(btnNenhum);
    botoes->addStretch(1);
    titulos->addLayout(botoes);
    Pages->addTab(TabSheet1, QString::fromUtf8("Títulos"));

    tsLogEnvio = new QWidget;
    tsLogEnvio->setObjectName(QStringLiteral("tsLogEnvio"));
    auto* log = new QVBoxLayout(tsLogEnvio);
    mLogEnvio = new QPlainTextEdit(tsLogEnvio);
    mLogEnvio->setObjectName(QStringLiteral("mLogEnvio"));
    mLogEnvio->setReadOnly(true);
    log->addWidget(mLogEnvio);
    Pages->addTab(tsLogEnvio, QStringLiteral("Log de Envio"));

    m_dados = new TFrmEnviarBoletoDados(this);
    connect(btnDadosAdicionais, &QPushButton::clicked, this, [this] {
        m_dados->CreateForm();
        m_dados->exec();
    });
    connect(btnTodos, &QPushButton::clicked, this, [this] { dbgTitulo->SelectAllRows(true); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { dbgTitulo->SelectAllRows(false); });
    connect(enviarBoletoPorEmail, &QCheckBox::toggled, this, [this] { AtualizaCampos(); });
    connect(rgSequencial, &QRadioButton::toggled, this, [this] { AtualizaCampos(); });
    for (QRadioButton* filtro : {chkFiltrarVencimento, chkFiltrarEmissao, chkFiltrarNumero})
        connect(filtro, &QRadioButton::toggled, this, [this] { AtualizaCampos(); });
    connect(FK_CONTACORRENTE, &QComboBox::currentIndexChanged, this, [this] {
        KxProtege([&] {
            CarregaPerfis();
        });
    });
    AtualizaCampos();
}

TfrmEnviarBoleto::~TfrmEnviarBoleto()
{
    m_dsTitulo->SetDataSet(nullptr);
}

void TfrmEnviarBoleto::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_dados->CreateForm();
    const QDate hoje = GetDefaultConnection()->DATE();
    for (QDateEdit* data : {dtVencimentoInicial, dtVencimentoFinal, dtInicial, dtFinal})
        data->setDate(hoje);
    const QSignalBlocker bloqueio(FK_CONTACORRENTE);
    FK_CONTACORRENTE->clear();
    FK_CONTACORRENTE->addItem(QStringLiteral("(Todas)"), 0);
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT PK_CONTACORRENTE, CONTA FROM VIEWALLCONTACORRENTE "
                                      "WHERE FK_EMPRESAS = :EMPRESA ORDER BY CONTA"),
                       {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}}))
        FK_CONTACORRENTE->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
    const bool tiposContrato = TScreenRegistry::IsRegistered(QStringLiteral("TfrmContratoTipo"));
    pk_contratoTipo->setVisible(tiposContrato);
    if (QWidget* rotulo = findChild<QWidget*>(QStringLiteral("lblContratoTipo")))
        rotulo->setVisible(tiposContrato);
    pk_contratoTipo->clear();
    pk_contratoTipo->addItem(QString(), 0);
    if (tiposContrato)
        for (const kxsql::TRow& linha :
             kxsql::Select(GetDefaultConnection(),
                           QStringLiteral("SELECT PK_CONTRATOTIPO, DESCRICAO FROM CONTRATOTIPO ORDER BY DESCRICAO")))
            pk_contratoTipo->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
    m_ambiente = new TEnvironmentPesist(this);
    LeEscolhas();
    CarregaPerfis();
}

void TfrmEnviarBoleto::LeEscolhas()
{
    const auto valor = [this](const char* nome) { return m_ambiente->ReadValue(QString::fromLatin1(nome)); };
    const int conta = FK_CONTACORRENTE->findData(valor("FK_CONTACORRENTE").toLongLong());
    if (!valor("FK_CONTACORRENTE").isNull() && conta >= 0)
        FK_CONTACORRENTE->setCurrentIndex(conta);
    if (!valor("percentualMoraDia").isNull())
        percentualMoraDia->setText(valor("percentualMoraDia").toString());
    for (QCheckBox* caixa : {enviarBoletoPorEmail, CkbCopia, CkbImpressaoDireta, chkReprocessar})
        if (const QVariant marcada = m_ambiente->ReadValue(caixa->objectName()); !marcada.isNull())
            caixa->setChecked(marcada.toBool());
    switch (valor("rgNossoNumero").isNull() ? -1 : valor("rgNossoNumero").toInt()) {
    case TEnviarBoletoHandle::RegraNumeroBancario:
        rgNumeroBancario->setChecked(true);
        break;
    case TEnviarBoletoHandle::RegraSequencialPerfil:
        rgSequencial->setChecked(true);
        break;
    case TEnviarBoletoHandle::RegraNumeroTitulo:
        rgNumeroTitulo->setChecked(true);
        break;
    default:
        break;
    }
    if (!valor("RgModelo").isNull())
        (valor("RgModelo").toInt() == TEnviarBoletoHandle::ModeloNovo ? rgModeloNovo : rgConvencional)->setChecked(true);
    if (!valor("EdtCedente").isNull())
        EdtCedente->setText(valor("EdtCedente").toString());
    if (!valor("edtCIP").isNull())
        edtCIP->setText(valor("edtCIP").toString());
    AtualizaCampos();
}

void TfrmEnviarBoleto::GravaEscolhas()
{
    if (!m_ambiente)
        return;
    const QString inteiro = QStringLiteral("integer");
    const QString texto = QStringLiteral("string");
    m_ambiente->SetValue(QStringLiteral("FK_CONTACORRENTE"), inteiro, FK_CONTACORRENTE->currentData().toLongLong());
    m_ambiente->SetValue(QStringLiteral("percentualMoraDia"), texto, percentualMoraDia->text());
    for (QCheckBox* caixa : {enviarBoletoPorEmail, CkbCopia, CkbImpressaoDireta, chkReprocessar})
        m_ambiente->SetValue(caixa->objectName(), QStringLiteral("boolean"), caixa->isChecked());
    m_ambiente->SetValue(QStringLiteral("rgNossoNumero"), inteiro, Regra());
    m_ambiente->SetValue(QStringLiteral("RgModelo"), inteiro,
                         rgModeloNovo->isChecked() ? TEnviarBoletoHandle::ModeloNovo
                                                   : TEnviarBoletoHandle::ModeloConvencional);
    m_ambiente->SetValue(QStringLiteral("EdtCedente"), texto, EdtCedente->text());
    m_ambiente->SetValue(QStringLiteral("edtCIP"), texto, edtCIP->text());
    m_ambiente->Save();
}

void TfrmEnviarBoleto::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (!lbNumDocto->text().trimmed().isEmpty())
        chkFiltrarNumero->setChecked(true);
    TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr;
    TMsgObject objeto;
    TParamsArray params;
    if (!pilha || !pilha->Pop(this, objeto, params))
        return;
    KxProtege([&] {
        RecebeRemessa(params);
    });
}

void TfrmEnviarBoleto::RecebeRemessa(const QVariantList& params)
{
    if (params.size() < 8 || params.at(0).toString() != QLatin1String("REMESSACNAB"))
        return;
    // Keys travel as integers checked to be ones before they reach the condition.
    QStringList chaves;
    for (const QVariant& chave : params.at(6).toList()) {
        bool ok = false;
        const qint64 valor = chave.toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Título inválido na remessa: %1.").arg(chave.toString()));
        chaves << QString::number(valor);
    }
    QHash<qint64, QString> nossos;
    for (const QVariant& par : params.at(7).toList()) {
        const QVariantList itens = par.toList();
        bool ok = false;
        const qint64 chave = itens.value(0).toLongLong(&ok);
        if (ok)
            nossos.insert(chave, itens.value(1).toString());
    }
    m_handle->EnviarPorEmail = params.at(1).toBool();
    m_handle->PercentualMora = params.at(2).toDouble();
    m_handle->NossoNumerosCnab = nossos;
    const QString condicao = chaves.isEmpty() ? QStringLiteral(" AND cRec.pk_cRec = 0")
                                              : QStringLiteral(" AND cRec.pk_cRec IN (") + chaves.join(QLatin1Char(','))
                                                    + QLatin1Char(')');
    m_handle->SelecionaTitulos(params.at(3).toString() == QLatin1String("V") ? QStringLiteral("V") : QStringLiteral("E"),
                               0, true, condicao, params.at(4).toDate(), params.at(5).toDate());
    m_handle->VerificaNossoNumero(false, {});
    m_dsTitulo->SetDataSet(m_handle->Titulos());
    dbgTitulo->Rebind();
    dbgTitulo->SelectAllRows(true);
    Pages->setCurrentWidget(tsLogEnvio);
    GeraBoletos();
}

void TfrmEnviarBoleto::CarregaPerfis()
{
    PerfilCnab->clear();
    if (!TPerfilCnabServico::Instalado())
        return;
    TPerfilCnabServico& servico = TPerfilCnabServico::Instancia();
    const qint64 conta = FK_CONTACORRENTE->currentData().toLongLong();
    for (const TPerfilCnabServico::TPerfil& perfil :
         servico.PerfisDaEmpresa(GetDefaultConnection(), RunTimeSession()->GetERPInfo()->IdEmpresa)) {
        // With an account chosen, only the profiles linked to it.
        if (conta != 0) {
            bool ligado = false;
            for (const TPerfilCnabServico::TConta& c : servico.Contas(GetDefaultConnection(), perfil.Chave))
                ligado = ligado || c.FK_ContaCorrente == conta;
            if (!ligado)
                continue;
        }
        PerfilCnab->addItem(perfil.Descricao, perfil.Chave);
    }
}

int TfrmEnviarBoleto::Regra() const
{
    if (rgSequencial->isChecked())
        return TEnviarBoletoHandle::RegraSequencialPerfil;
    return rgNumeroBancario->isChecked() ? TEnviarBoletoHandle::RegraNumeroBancario
                                         : TEnviarBoletoHandle::RegraNumeroTitulo;
}

void TfrmEnviarBoleto::AtualizaCampos()
{
    // Each filter's fields only with its choice.
    dtVencimentoInicial->setEnabled(chkFiltrarVencimento->isChecked());
    dtVencimentoFinal->setEnabled(chkFiltrarVencimento->isChecked());
    dtInicial->setEnabled(chkFiltrarEmissao->isChecked());
    dtFinal->setEnabled(chkFiltrarEmissao->isChecked());
    lbNumDocto->setEnabled(chkFiltrarNumero->isChecked());
    CkbCopia->setVisible(enviarBoletoPorEmail->isChecked());
    if (!enviarBoletoPorEmail->isChecked())
        CkbCopia->setChecked(false);
    PerfilCnab->setEnabled(rgSequencial->isChecked());
    chkReprocessar->setVisible(rgSequencial->isChecked());
}

bool TfrmEnviarBoleto::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TabSheet1) {
        if (Regra() == TEnviarBoletoHandle::RegraSequencialPerfil && PerfilCnab->count() == 0) {
            Mensagem(QString::fromUtf8("Para prosseguir com o Nosso Número tipo \"Campo Sequencial (Perfil CNAB)\", "
                                       "deve ser informado um \"Perfil CNAB\" válido !"));
            return false;
        }
        try {
            return CarregaTitulos();
        } catch (...) {
            KxShowError(std::current_exception());
            return false;
        }
    }
    if (nextPage == tsLogEnvio)
        return Pergunta(QString::fromUtf8("Confirma Geração do(s) Boleto(s) ?")) == IDYES;
    return true;
}

void TfrmEnviarBoleto::PreparaTitulo(qint64 contaCorrente, const QString& numDocto, bool temNumeroBancario)
{
    const int indice = FK_CONTACORRENTE->findData(contaCorrente);
    if (indice >= 0)
        FK_CONTACORRENTE->setCurrentIndex(indice);
    lbNumDocto->setText(numDocto.trimmed());
    if (!numDocto.trimmed().isEmpty())
        chkFiltrarNumero->setChecked(true);
    if (temNumeroBancario)
        rgNumeroBancario->setChecked(true);
    rgModeloNovo->setChecked(true);
}

bool TfrmEnviarBoleto::CarregaTitulos()
{
    GravaEscolhas();
    const bool reprocessa = Regra() != TEnviarBoletoHandle::RegraSequencialPerfil || chkReprocessar->isChecked();
    const qint64 conta = FK_CONTACORRENTE->currentData().toLongLong();
    QString tipo = chkFiltrarEmissao->isChecked() ? QStringLiteral("E") : QStringLiteral("V");
    QDate inicial = chkFiltrarEmissao->isChecked() ? dtInicial->date() : dtVencimentoInicial->date();
    QDate final = chkFiltrarEmissao->isChecked() ? dtFinal->date() : dtVencimentoFinal->date();
    QString condicao;
    if (chkFiltrarNumero->isChecked() && !lbNumDocto->text().trimmed().isEmpty()) {
        // One title by its number: its key, read here, is the condition.
        const auto linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FIRST 1 PK_CREC, DTVENCIMENTO FROM FINCREC WHERE NUMDOCTO = :NUMERO "
                           "AND FK_SITUACAO IN (1,2,4,5) AND FK_CONTACORRENTE = :CONTA AND FK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("NUMERO"), lbNumDocto->text().trimmed()},
             {QStringLiteral("CONTA"), conta},
             {QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
        tipo = QStringLiteral("V");
        if (linhas.isEmpty()) {
            inicial = final = GetDefaultConnection()->DATE();
            condicao = QStringLiteral(" AND cRec.pk_crec = 0");
        } else {
            inicial = final = linhas[0].value(1).toDateTime().date();
            condicao = QStringLiteral(" AND cRec.pk_crec = ") + QString::number(linhas[0].value(0).toLongLong());
        }
    }
    if (const qint64 tipoContrato = pk_contratoTipo->currentData().toLongLong(); tipoContrato != 0)
        condicao += TEnviarBoletoHandle::CondicaoTipoContrato(tipoContrato);
    m_dsTitulo->SetDataSet(nullptr);
    m_handle->SelecionaTitulos(tipo, conta, reprocessa, condicao, inicial, final);
    if (!m_handle->VerificaNossoNumero(Regra() == TEnviarBoletoHandle::RegraSequencialPerfil,
                                       [] { return PedeChaveConsultor(); }))
        return false;
    m_dsTitulo->SetDataSet(m_handle->Titulos());
    dbgTitulo->Rebind();
    dbgTitulo->SelectAllRows(true);
    bool ok = false;
    const double mora = percentualMoraDia->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    m_handle->PercentualMora = ok ? mora : 0;
    m_handle->EnviarPorEmail = enviarBoletoPorEmail->isChecked();
    m_handle->ReceberCopia = CkbCopia->isChecked();
    m_handle->TipoModelo =
        rgModeloNovo->isChecked() ? TEnviarBoletoHandle::ModeloNovo : TEnviarBoletoHandle::ModeloConvencional;
    return true;
}

void TfrmEnviarBoleto::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsLogEnvio && PaginaAnterior() == TabSheet1) {
        KxProtege([&] {
            GeraBoletos();
        });
    }
}

void TfrmEnviarBoleto::GeraBoletos()
{
    TKxDataSet* titulos = m_handle->Titulos();
    if (!titulos || !titulos->Active())
        return;
    const QVector<TKxBookmark> marcados = dbgTitulo->SelectedBookmarks();
    for (titulos->First(); !titulos->Eof(); titulos->Next())
        m_handle->MarcaTitulo(titulos->FieldByName(QStringLiteral("pk_cRec"))->AsLargeInt(),
                              marcados.contains(titulos->GetBookmark()));
    DesabilitaBotoes({bwAvancar, bwVoltar, bwCancelar});
    mLogEnvio->clear();
    TEnviarBoletoHandle::TParametros parametros;
    parametros.LocalPagamento = m_dados->localPagamento->text();
    parametros.Instrucoes = m_dados->instrucoes->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 4);
    parametros.Mensagens = m_dados->MmMsg->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 17);
    parametros.Perfil = PerfilCnab->currentData().toInt();
    parametros.Cedente = EdtCedente->text();
    parametros.Cip = edtCIP->text();
    QDate processamento;
    if (!KxTryStrToDate(m_dados->dtprocessamento->text().trimmed(), &processamento) || !processamento.isValid())
        processamento = GetDefaultConnection()->DATE();
    parametros.DataProcessamento = processamento;
    parametros.Regra = Regra();
    QStringList log;
    try {
        m_handle->GeraBoletos(parametros, log);
    } catch (const EKxError& erro) {
        log << erro.Message();
        mLogEnvio->setPlainText(log.join(QLatin1Char('\n')));
        throw;
    }
    mLogEnvio->setPlainText(log.join(QLatin1Char('\n')));
    MostraBoletos();
}

void TfrmEnviarBoleto::MostraBoletos()
{
    const QList<const TFreeBoleto*> boletos = m_handle->Boletos();
    if (boletos.isEmpty())
        return;
    if (CkbImpressaoDireta->isChecked()) {
        if (Pergunta(QString::fromUtf8("Deseja enviar o(s) boleto(s) gerado(s) para impressora padrão?")) == IDYES)
            TImpressaoBoleto::ImprimeBoletos(boletos);
        return;
    }
    if (Pergunta(QString::fromUtf8("Deseja visualizar o(s) boleto(s) gerado(s) ?")) != IDYES)
        return;
    if (m_handle->TipoModelo == TEnviarBoletoHandle::ModeloNovo)
        TImpressaoBoleto::VisualizaBoletos(boletos);
    else
        m_handle->Imagem().Visualizar();
}

void TfrmEnviarBoleto::done(int resultado)
{
    if (CkbImpressaoDireta->isChecked() && !m_handle->Arquivos().isEmpty()) {
        KxProtege([&] {
            if (GetConfigGeral()->GetValue(QStringLiteral("MANTERANEXOBOLETO")).toString().trimmed()
                != QLatin1String("1")) {
                Mensagem(QString::fromUtf8("Aguarde, os arquivos temporários serão excluídos!"));
                m_handle->ApagaArquivos();
            }
        });
    }
    TGRFrmPadraoWizard::done(resultado);
}

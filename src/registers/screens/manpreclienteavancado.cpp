#include "manpreclienteavancado.h"

#include "cephandle.h"
#include "checkacess.h"
#include "clifordao.h"
#include "cliforrelacionados.h"
#include "config.h"
#include "dmcli.h"
#include "frmallcliforconfig.h"
#include "frmcliforrelacionados.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprotege.h"
#include "kxtextutils.h"
#include "lookupform.h"
#include "mancliforcontroles.h"
#include "msgstack.h"
#include "preclientecadastro.h"
#include "screenregistry.h"
#include "sqlcomando.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manpreclienteavancado {

QString Pesquisa()
{
    QString sql = QStringLiteral("SELECT C.PK_CLIFOR, C.PK_CLIFOR AS CODIGO, C.CPF AS CNPJCPF, C.NOME, C.NOMERESUMIDO, "
                                 "C.TIPOPESSOA, C.SITUACAO, C.CLIENTE, C.FORNECEDOR, C.REFERENCIA");
    for (int n = 1; n <= 10; ++n)
        sql += QStringLiteral(", F%1.DESCRICAO AS FILTRO%1").arg(n);
    sql += QStringLiteral(" FROM ALLCLIFOR C");
    for (int n = 1; n <= 10; ++n)
        sql += QStringLiteral(" LEFT OUTER JOIN ALLFILTRO F%1 ON F%1.PK_FILTRO = C.FK_FILTRO%1").arg(n);
    sql += QStringLiteral(" WHERE C.PRECLIENTE = '1'");
    return sql;
}

// The narrower of two rights strings, position by position: a message may
// take rights away from the user, never give any.
QString Restringe(const QString& usuario, const QString& mensagem)
{
    QString direitos;
    for (int i = 0; i < 4; ++i) {
        const bool temUsuario = usuario.mid(i, 1) == QLatin1String("1");
        const bool temMensagem = mensagem.mid(i, 1) == QLatin1String("1");
        direitos += temUsuario && temMensagem ? QLatin1Char('1') : QLatin1Char('0');
    }
    return direitos;
}

QString Texto(TKxDataSet* dados, const char* campo)
{
    return dados->FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace manpreclienteavancado

TManPreClienteAvancado::TManPreClienteAvancado(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(CriaDmCli(QCoreApplication::instance()))
{
    setObjectName(QStringLiteral("ManPreClienteAvancado"));
    SetCaption(QStringLiteral("Pré-Cliente Avançado"));
    qCliFor = m_dm->qCliFor;
    qEndCliFor = m_dm->qEndCliFor;
    qContatoCliFor = m_dm->qContatoCliFor;
    qFatVendedorPorCliente = m_dm->qFatVendedorPorCliente;
    qRelacionados = new TKxDataSet(this);
    qRelacionados->Name = QStringLiteral("qRelacionados");
    qRelacionados->SetConnection(TKxConnection::GetDefault());
    qRelacionados->SetRefreshCache(true);
    m_dsRelacionados = new TKxDataSource(this);
    m_dsRelacionados->SetDataSet(qRelacionados);

    CriaPesquisa();
    CriaCabecalho();
    PageCliFor = new QTabWidget(KxPagDados);
    PageCliFor->setObjectName(QStringLiteral("PageCliFor"));
    CriaDadosAdicionais();
    CriaEnderecos();
    CriaContatos();
    CriaVendedores();
    CriaFiltros();
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelCliFor);
        layout->addWidget(PageCliFor, 1);
    }
    // The document field follows the person type, however it changes.
    m_dm->dsCliFor->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QLatin1String("TIPOPESSOA"), Qt::CaseInsensitive) == 0)
            TipoPessoaMudou();
    };
    connect(PageCliFor, &QTabWidget::currentChanged, this, [this](int) {
        if (PageCliFor->currentWidget() == tsFiltros)
            KxProtege([this] { AtualizaCaptionsFiltros(); });
    });
}

TManPreClienteAvancado::~TManPreClienteAvancado()
{
    m_dm->dsCliFor->OnDataChange = nullptr;
    for (TToolNavigator* navegador : {tnEndereco, tnContatos, tnVendedores}) {
        navegador->OnBeforeManagerRec = nullptr;
        navegador->OnAfterManagerRec = nullptr;
    }
}

void TManPreClienteAvancado::CriaPesquisa()
{
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({manpreclienteavancado::Pesquisa()});
    LookUpForm1->VisibleColumns = QStringLiteral(
        "CODIGO,CNPJCPF,NOME,NOMERESUMIDO,TIPOPESSOA,SITUACAO,CLIENTE,FORNECEDOR,REFERENCIA,"
        "FILTRO1,FILTRO2,FILTRO3,FILTRO4,FILTRO5,FILTRO6,FILTRO7,FILTRO8,FILTRO9,FILTRO10");
    LookUpForm1->TitulosColunas = QStringLiteral(
        "CODIGO\"Código\",CNPJCPF\"CNPJCPF\",NOME\"Nome\",NOMERESUMIDO\"Nome Resumido\",TIPOPESSOA\"Classificação\","
        "SITUACAO\"Situação\",CLIENTE\"Cliente\",FORNECEDOR\"Fornecedor\",REFERENCIA\"Referência\","
        "FILTRO1\"Filtro1\",FILTRO2\"Filtro2\",FILTRO3\"Filtro3\",FILTRO4\"Filtro4\",FILTRO5\"Filtro5\","
        "FILTRO6\"Filtro6\",FILTRO7\"Filtro7\",FILTRO8\"Filtro8\",FILTRO9\"Filtro9\",FILTRO10\"Filtro10\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_CLIFOR");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);
}

void TManPreClienteAvancado::CriaCabecalho()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->dsCliFor;
    PanelCliFor = Painel(KxPagDados, "PanelCliFor");
    PanelCliFor->setMinimumHeight(2 * kLinha + 8);
    ldbPK_CliFor = Edit(PanelCliFor, "ldbPK_CliFor", QStringLiteral("Código"), ds, QStringLiteral("PK_CLIFOR"), 8, 0, 80);
    ldbNome = Edit(PanelCliFor, "ldbNome", QStringLiteral("Nome"), ds, QStringLiteral("NOME"), 96, 0, 330);
    ldbNomeResumido =
        Edit(PanelCliFor, "ldbNomeResumido", QStringLiteral("Nome Resumido"), ds, QStringLiteral("NOMERESUMIDO"), 434, 0, 200);
    ldbTipoPessoa = Combo(PanelCliFor, "ldbTipoPessoa", QStringLiteral("Tipo de Pessoa"), ds, QStringLiteral("TIPOPESSOA"),
                          {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA"), QStringLiteral("ESTRANGEIRO")},
                          {QStringLiteral("F"), QStringLiteral("J"), QStringLiteral("E")}, 642, 0, 120);
    ldbCPF = Edit(PanelCliFor, "ldbCPF", QStringLiteral("CNPJ"), ds, QStringLiteral("CPF"), 8, kLinha, 150);
    ldbRG = Edit(PanelCliFor, "ldbRG", QStringLiteral("RG"), ds, QStringLiteral("RG"), 166, kLinha, 120);
    ldbAtividade = Locate(PanelCliFor, "ldbAtividade", QStringLiteral("Atividade da Empresa"), ds,
                          QStringLiteral("FK_ATIVIDADEEMPRESA"), QStringLiteral("ALLATIVIDADEEMPRESA"),
                          QStringLiteral("PK_ATIVIDADEEMPRESA"), QStringLiteral("DESCRICAO"), 294, kLinha, 250);
    btnRelacionados = Botao(PanelCliFor, "btnRelacionados", QStringLiteral("Relacionados"), 552, kLinha, 100);
    btnConfiguracoes = Botao(PanelCliFor, "btnConfiguracoes", QStringLiteral("Configurações"), 660, kLinha, 100);

    connect(ldbTipoPessoa, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { KxProtege([this] { TipoPessoaMudou(); }); });
    ldbTipoPessoa->OnExit = [this](QWidget*) { ValidaDados(ldbTipoPessoa); };
    ldbCPF->OnEnter = [this](QWidget*) {
        if (!Editando(qCliFor))
            return;
        if (TipoPessoa().isEmpty()) {
            Mensagem(QStringLiteral("Tipo de pessoa não informado !!!"), 0);
            ldbTipoPessoa->setFocus();
            return;
        }
        TipoPessoaMudou();
    };
    ldbNome->OnExit = [this](QWidget*) {
        if (Editando(qCliFor) && manpreclienteavancado::Texto(qCliFor, "NOMERESUMIDO").trimmed().isEmpty())
            qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))
                ->SetAsString(manpreclienteavancado::Texto(qCliFor, "NOME"));
        ValidaDados(ldbNome);
    };
    ldbNomeResumido->OnExit = [this](QWidget*) { ValidaDados(ldbNomeResumido); };
    ldbRG->OnExit = [this](QWidget*) { ValidaDados(ldbRG); };
    ldbPK_CliFor->OnExit = [this](QWidget*) {
        if (qCliFor->State() != dsInsert)
            return;
        TKxField* codigo = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"));
        if (!codigo->IsNull()
            && RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("ALLCLIFOR"), {QStringLiteral("PK_CLIFOR")},
                                    {codigo->AsLargeInt()})) {
            Mensagem(QStringLiteral("Este código de cliente já existe."), 0);
            ldbPK_CliFor->setFocus();
            throw EKxAbort();
        }
    };
    connect(btnRelacionados, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            if (qCliFor->Active())
                TFrmCliForRelacionados::Executa(qRelacionados, ChaveCliFor(), TFrmCliForRelacionados::ModoGeral, this);
        });
    });
    connect(btnConfiguracoes, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            if (ChaveCliFor() <= 0)
                return;
            // The configuration is written at once: it asks for the right to change the party.
            if (Direitos().mid(1, 1) != QLatin1String("1"))
                throw EKxError(QStringLiteral("-Você não tem permissão para alterar este cadastro."));
            TFrmAllCliForConfig::Executa(ChaveCliFor(), this);
        });
    });
}

// --- life cycle

void TManPreClienteAvancado::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCliFor);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    PageCliFor->setCurrentWidget(tsDadosAdicionais);
    HabilitaPaineis(false);
}

void TManPreClienteAvancado::FormShow()
{
    TFormPadraoSql::FormShow();
    // The situation is changed only by those allowed to.
    TCheckAcess* acesso = CheckAcess();
    m_podeSituacao = !acesso || !acesso->Ativo() || acesso->TemAcesso(QStringLiteral("actSituacaoCliFor"));
    ldbSituacao->setEnabled(m_podeSituacao && PanelCliFor->isEnabled());
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([this] { LookUpForm1->Execute(); });
    }
}

void TManPreClienteAvancado::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_direitosNavegador.isEmpty())
        ToolNavigator1->SetDireitos(manpreclienteavancado::Restringe(Direitos(), m_direitosNavegador));
}

void TManPreClienteAvancado::FormDestroy()
{
    TFormPadraoSql::FormDestroy();
    for (TKxDataSet* dados : {qEndCliFor, qContatoCliFor, qFatVendedorPorCliente, qCliFor})
        dados->Close();
}

void TManPreClienteAvancado::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    for (TKxDataSet* dados : {qEndCliFor, qContatoCliFor, qFatVendedorPorCliente, qCliFor})
        dados->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManPreClienteAvancado::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.isEmpty())
        return;
    const QString comando = params.at(0).toString().trimmed().toUpper();
    bool ok = false;
    const qint64 chave = params.value(1).toString().trimmed().toLongLong(&ok);
    const bool abre = ok && chave > 0;
    if (comando == QLatin1String("CLIENTES") || comando == QLatin1String("FORNECEDORES")) {
        LookUpForm1->SQL().last() += comando == QLatin1String("CLIENTES") ? QStringLiteral(" AND CLIENTE = 1")
                                                                         : QStringLiteral(" AND FORNECEDOR = 1");
        if (!abre)
            return;
    } else if (comando == QLatin1String("CONTATOS") || comando == QLatin1String("INCLUIR_CONTATOS")
               || comando == QLatin1String("ENDERECOS")) {
        if (!ok)
            return;
    } else {
        return;
    }
    m_comando = comando;
    m_chaveMensagem = QString::number(chave);
    m_direitosNavegador = QStringLiteral("0100");
    ToolNavigator1->SetDireitos(manpreclienteavancado::Restringe(Direitos(), m_direitosNavegador));
    if (comando == QLatin1String("INCLUIR_CONTATOS"))
        m_direitosContatos = QStringLiteral("1000");
    for (int i = 0; i < PageCliFor->count(); ++i)
        PageCliFor->setTabVisible(i, false);
    if (comando == QLatin1String("CLIENTES") || comando == QLatin1String("FORNECEDORES")) {
        for (QWidget* aba : {tsDadosAdicionais, tsEnderecos, tsContatos})
            PageCliFor->setTabVisible(PageCliFor->indexOf(aba), true);
    } else {
        PageCliFor->setTabVisible(PageCliFor->indexOf(comando == QLatin1String("ENDERECOS") ? tsEnderecos : tsContatos),
                                  true);
    }
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (KxPageControl->currentWidget() != KxPagDados)
        SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
    else
        KxPagDadosShow();
}

qint64 TManPreClienteAvancado::ChaveCliFor() const
{
    if (!qCliFor->Active() || qCliFor->IsEmpty())
        return 0;
    return qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
}

void TManPreClienteAvancado::CarregaCliFor()
{
    QString escolhida = m_chaveMensagem;
    if (escolhida.isEmpty())
        escolhida = LookUpForm1->GetFieldValue(QStringLiteral("PK_CLIFOR")).trimmed();
    bool ok = false;
    const qint64 chave = escolhida.toLongLong(&ok);
    // The sets are the program's: another screen may have left them open on another party.
    const QList<TKxDataSet*> detalhes = {qEndCliFor, qContatoCliFor, qFatVendedorPorCliente};
    for (TKxDataSet* dados : {qEndCliFor, qContatoCliFor, m_dm->qFatPrecoCliente, qFatVendedorPorCliente, m_dm->QryMsgPadrao})
        dados->Close();
    qCliFor->Close();
    qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), ok ? chave : -1);
    qCliFor->Open();
    for (TKxDataSet* detalhe : detalhes)
        detalhe->Open();
    AbreRelacionadosDe(ok ? chave : -1);
}

void TManPreClienteAvancado::AbreRelacionadosDe(qint64 chave)
{
    TCliForDAO::SqlRelacionados(chave).AplicaEm(qRelacionados);
    qRelacionados->Open();
}

void TManPreClienteAvancado::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    CarregaCliFor();
    TipoPessoaMudou();
    PageCliFor->setCurrentWidget(m_comando == QLatin1String("ENDERECOS")                 ? tsEnderecos
                                 : m_comando.contains(QLatin1String("CONTATOS"))         ? tsContatos
                                                                                         : tsDadosAdicionais);
    HabilitaPaineis(false);
    m_carregado = true;
}

void TManPreClienteAvancado::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    if (m_carregado) {
        qCliFor->Close();
        m_carregado = false;
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    }
}

bool TManPreClienteAvancado::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManPreClienteAvancado::HabilitaPaineis(bool habilita)
{
    PanelCliFor->setEnabled(habilita);
    for (QWidget* filho : tsDadosAdicionais->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        filho->setEnabled(habilita);
    ldbSituacao->setEnabled(habilita && m_podeSituacao);
    tsFiltros->setEnabled(habilita);
    gbEndereco->setEnabled(false);
    gbContato->setEnabled(false);
    gbVendedor->setEnabled(false);
    grdEndereco->setEnabled(true);
    // Buttons that work on the party are usable whatever its state.
    btnRelacionados->setEnabled(true);
    btnConfiguracoes->setEnabled(true);
}

void TManPreClienteAvancado::Foca(QWidget* controle)
{
    for (QWidget* w = controle; w; w = w->parentWidget()) {
        const int indice = PageCliFor->indexOf(w);
        if (indice >= 0) {
            PageCliFor->setCurrentIndex(indice);
            break;
        }
    }
    controle->setFocus();
}

QString TManPreClienteAvancado::TipoPessoa() const
{
    if (qCliFor->Active() && (!qCliFor->IsEmpty() || qCliFor->State() == dsInsert))
        return qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString().trimmed().left(1).toUpper();
    return ldbTipoPessoa->currentText().trimmed().left(1).toUpper();
}

void TManPreClienteAvancado::TipoPessoaMudou()
{
    const bool fisica = TipoPessoa() == QLatin1String("F");
    ldbRG->setEnabled(fisica && PanelCliFor->isEnabled());
    ldbRG->setVisible(fisica);
    ldbCPF->SetMascara(fisica ? QStringLiteral("999.999.999-99") : QStringLiteral("99.999.999/9999-99"));
    ldbCPF->SetCaption(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
}

void TManPreClienteAvancado::ValidaDados(QWidget* sender)
{
    using manpreclienteavancado::Texto;
    if (!mancliforcontroles::Editando(qCliFor))
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (sender != nullptr && KxSoPassou(sender))
        return;
    auto roda = [sender](QWidget* dono) { return sender == nullptr || sender == dono; };
    auto emBranco = [this](QWidget* controle, const QString& caption) {
        MensagemCampoEmBranco(caption);
        PageCliFor->setCurrentWidget(tsDadosAdicionais);
        controle->setFocus();
        throw EKxAbort();
    };
    const QString codigo = Texto(qCliFor, "PK_CLIFOR").trimmed();
    if (sender == nullptr && (codigo.isEmpty() || codigo == QLatin1String("0")))
        emBranco(ldbPK_CliFor, QStringLiteral("Código"));
    if (roda(ldbNome) && Texto(qCliFor, "NOME").trimmed().isEmpty())
        emBranco(ldbNome, QStringLiteral("Nome"));
    if (roda(ldbNomeResumido) && Texto(qCliFor, "NOMERESUMIDO").trimmed().isEmpty())
        emBranco(ldbNomeResumido, QStringLiteral("Nome Resumido"));
    if (roda(ldbTipoPessoa) && Texto(qCliFor, "TIPOPESSOA").trimmed().isEmpty())
        emBranco(ldbTipoPessoa, QStringLiteral("Tipo de Pessoa"));
    if (sender == nullptr) {
        const QString documento = Texto(qCliFor, "CPF").trimmed();
        const QString tipo = Texto(qCliFor, "TIPOPESSOA").trimmed().left(1).toUpper();
        if (!documento.isEmpty() && tipo != QLatin1String("E")) {
            const QString caption = ldbCPF->Caption();
            if (!ValidaCPFCNPJ(documento, tipo)) {
                Mensagem(caption + QStringLiteral(" não esta correto."), 0);
                Foca(ldbCPF);
                throw EKxAbort();
            }
            TKxField* campo = qCliFor->FieldByName(QStringLiteral("CPF"));
            const bool mudou = qCliFor->State() == dsInsert
                || qCliFor->CurrentOldValue(campo->Index()).toString().trimmed() != documento;
            if (mudou) {
                const TSqlComando outro{
                    QStringLiteral("SELECT FIRST 1 PK_CLIFOR, NOME FROM ALLCLIFOR WHERE CPF = :CPF AND PK_CLIFOR <> :PK_CLIFOR"),
                    {{QStringLiteral("CPF"), documento}, {QStringLiteral("PK_CLIFOR"), codigo.toLongLong()}}};
                std::unique_ptr<TKxDataSet> linha = outro.CriaQuery();
                linha->Open();
                if (!linha->IsEmpty()) {
                    Mensagem(caption + QStringLiteral(" ja cadastrado. ") + QStringLiteral("\r")
                                 + QStringLiteral("Pré/Cliente/Fornecedor -> ") + linha->Fields(0)->AsString()
                                 + QStringLiteral(" - ") + linha->Fields(1)->AsString().trimmed(),
                             0);
                    Foca(ldbCPF);
                    throw EKxAbort();
                }
            }
        }
    }
    if (roda(ldbDataCadastro) && qCliFor->FieldByName(QStringLiteral("DATACADASTRO"))->IsNull())
        emBranco(ldbDataCadastro, QStringLiteral("Data de Cadastro"));
    if (roda(ldbSituacao) && Texto(qCliFor, "SITUACAO").trimmed().isEmpty())
        emBranco(ldbSituacao, QStringLiteral("Situação"));
}

void TManPreClienteAvancado::MunicipioSai()
{
    if (!mancliforcontroles::Editando(qEndCliFor))
        return;
    TKxField* municipio = qEndCliFor->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull())
        return;
    const QString uf = TPreClienteCadastro::UfDoMunicipio(municipio->AsLargeInt());
    if (!uf.isEmpty())
        qEndCliFor->FieldByName(QStringLiteral("FK_UF"))->SetAsString(uf);
}

void TManPreClienteAvancado::ConsultaCep()
{
    if (!mancliforcontroles::Editando(qEndCliFor))
        return;
    const QString cep = OnlyDigits(manpreclienteavancado::Texto(qEndCliFor, "CEP"));
    if (cep.isEmpty())
        return;
    try {
        TCepHandle consulta(cep);
        if (!consulta.Logradouro().trimmed().isEmpty()
            && manpreclienteavancado::Texto(qEndCliFor, "ENDERECO").trimmed().isEmpty()) {
            qEndCliFor->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(consulta.Logradouro());
            qEndCliFor->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(consulta.Bairro());
        }
        if (consulta.Municipio() != 0) {
            qEndCliFor->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(consulta.Municipio());
            MunicipioSai();
        }
        qEndCliFor->FieldByName(QStringLiteral("FK_PAIS"))->SetAsLargeInt(consulta.Pais());
    } catch (const EKxError& erro) {
        // Without the local base the address is typed by hand.
        Mensagem(erro.Message(), 0);
    }
}

void TManPreClienteAvancado::ValidaDadosEndereco(QWidget* sender)
{
    using manpreclienteavancado::Texto;
    if (!mancliforcontroles::Editando(qEndCliFor))
        return;
    ConsultaCep();
    if (sender != nullptr && KxSoPassou(sender))
        return;
    auto roda = [sender](QWidget* dono) { return sender == nullptr || sender == dono; };
    auto emBranco = [this](QWidget* controle, const QString& caption) {
        MensagemCampoEmBranco(caption);
        Foca(controle);
        throw EKxAbort();
    };
    if (roda(ldbEndereco) && Texto(qEndCliFor, "ENDERECO").trimmed().isEmpty())
        emBranco(ldbEndereco, QStringLiteral("Endereço"));
    if (roda(ldbMunicipio)) {
        const QString municipio = Texto(qEndCliFor, "FK_MUNICIPIO").trimmed();
        if (municipio.isEmpty() || municipio == QLatin1String("0"))
            emBranco(ldbMunicipio, QStringLiteral("Município"));
    }
    if (roda(ldbEstado) && Texto(qEndCliFor, "FK_UF").trimmed().isEmpty())
        emBranco(ldbEstado, QStringLiteral("Estado"));
    if (sender == nullptr && Texto(qCliFor, "TIPOPESSOA").trimmed().isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Tipo de Pessoa"));
        PageCliFor->setCurrentWidget(tsDadosAdicionais);
        ldbTipoPessoa->setFocus();
        throw EKxAbort();
    }
}

void TManPreClienteAvancado::Captura(TKxDataSet* dados, const char* campo)
{
    if (!ModoCaptura() || !dados->Active() || dados->IsEmpty())
        return;
    TKxLocateCode::SetValorRetorno(dados->FieldByName(QString::fromLatin1(campo))->Value());
    close();
}

// --- main navigator

bool TManPreClienteAvancado::Gravar()
{
    // Pending rows of the detail tabs go in with the party.
    for (TToolNavigator* item : {tnEndereco, tnContatos, tnVendedores}) {
        if (mancliforcontroles::Editando(item->DataSet()))
            item->ButtonClick(nbGravar);
        if (mancliforcontroles::Editando(item->DataSet()))
            return false;
    }
    try {
        ValidaDados(nullptr);
    } catch (const EKxAbort&) {
        return false;
    }
    // The default contact and addresses, on the rows about to be written: a
    // refusal writes nothing and leaves the list to be corrected.
    const QString contatos = TPreClienteCadastro::ChecaContatosPadrao(qContatoCliFor);
    if (!contatos.isEmpty()) {
        Mensagem(contatos, 0);
        Foca(grdContatos);
        return false;
    }
    const QString enderecos = TPreClienteCadastro::ChecaEnderecosPadrao(qEndCliFor);
    if (!enderecos.isEmpty()) {
        Mensagem(enderecos, 0);
        Foca(grdEndereco);
        return false;
    }
    // The rows follow the party's key, typed over the one it was given.
    const QVariant chave = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->Value();
    for (TKxDataSet* detalhe : {qEndCliFor, qContatoCliFor, qFatVendedorPorCliente}) {
        if (!detalhe->Active())
            continue;
        TKxField* dono = detalhe->FieldByName(QStringLiteral("FK_CLIFOR"));
        for (detalhe->First(); !detalhe->Eof(); detalhe->Next()) {
            if (dono->Value() != chave) {
                detalhe->Edit();
                dono->SetValue(chave);
                detalhe->Post();
            }
        }
    }
    if (qContatoCliFor->Active() && qContatoCliFor->RecordCount() == 0) {
        qContatoCliFor->Append();
        qContatoCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Contato Padrão"));
        qContatoCliFor->FieldByName(QStringLiteral("PADRAO"))->SetAsString(QStringLiteral("1"));
        qContatoCliFor->Post();
    }
    return true;
}

void TManPreClienteAvancado::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaPaineis(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = Gravar();
        break;
    default:
        break;
    }
}

void TManPreClienteAvancado::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    const QString direitosContatos =
        manpreclienteavancado::Restringe(Direitos(), m_direitosContatos.isEmpty() ? QStringLiteral("1111") : m_direitosContatos);
    switch (operation) {
    case kxNavNovo: {
        TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
        qCliFor->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(QDateTime(conexao->DATE(), QTime(0, 0)));
        qCliFor->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
        qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("J"));
        qCliFor->FieldByName(QStringLiteral("PRECLIENTE"))->SetAsString(QStringLiteral("1"));
        qCliFor->FieldByName(QStringLiteral("FK_ATIVIDADEEMPRESA"))->SetAsInteger(5);
        ldbPK_CliFor->setEnabled(true);
        TipoPessoaMudou();
        AbreRelacionadosDe(-1);
        tnContatos->SetDireitos(direitosContatos);
        ldbPK_CliFor->setFocus();
        break;
    }
    case kxNavEditar:
        ldbPK_CliFor->setEnabled(false);
        TipoPessoaMudou();
        AbreRelacionadosDe(ChaveCliFor());
        tnContatos->SetDireitos(direitosContatos);
        ldbNome->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar: {
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (operation == kxNavGravar) {
            // In the save's transaction: a failure rolls the party back too.
            TCliForRelacionados::Grava(qRelacionados, ChaveCliFor());
            m_chaveMensagem = m_comando.isEmpty() ? m_chaveMensagem : QString::number(ChaveCliFor());
        }
        TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
        if (conexao->InTransaction())
            conexao->Commit();
        ldbPK_CliFor->setEnabled(true);
        HabilitaPaineis(false);
        PageCliFor->setCurrentWidget(m_comando.isEmpty() ? tsDadosAdicionais : PageCliFor->currentWidget());
        break;
    }
    case kxNavCancelar:
        ldbPK_CliFor->setEnabled(true);
        for (TToolNavigator* item : {tnEndereco, tnContatos, tnVendedores}) {
            if (mancliforcontroles::Editando(item->DataSet()))
                item->DataSet()->Cancel();
        }
        AbreRelacionadosDe(ChaveCliFor() > 0 ? ChaveCliFor() : -1);
        HabilitaPaineis(false);
        break;
    default:
        break;
    }
}

#include "mancpag.h"

#include "mancpagacoes.h"
#include "mancpagdocbaixacons.h"

#include "cpagdao.h"
#include "cpagfacade.h"
#include "dmfincpag.h"
#include "fincpag.h"

#include "config.h"
#include "finpreferencia.h"
#include "finfiltros.h"
#include "finrastreabilidade.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "manfollowup.h"
#include "manimpostorateio.h"
#include "manlog.h"
#include "mancpaginstrpagto.h"
#include "kxformattext.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancpag {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace mancpag

TmanCPag::TmanCPag(QWidget* parent)
    : TmanTitulo(QStringLiteral("CONSULTACPAGAR"), parent)
{
    using namespace mancpag;
    setObjectName(QStringLiteral("manCPag"));
    SetCaption(QStringLiteral("Títulos a Pagar"));
    qCPag = DmFinCPag()->qCPag;
    dsCPag = DmFinCPag()->dsCPag;
    m_titulo = TEntidadeCustom::Create<TfinCPag>();
    DefineDados(qCPag, dsCPag, QStringLiteral("FinCPag"), QStringLiteral("FK_CPag"), QStringLiteral("PK_CPAG"));
    cbStatusAgEmissCheque =
        CriaPesquisa(U(" Somente Situação"),
                     {{QStringLiteral("Ag. Emiss Cheque"), QStringLiteral("StatusAgEmissCheque")}})
            .first();
    CriaDados();
    CriaInstrucao();
    CriaFrames();
    Acoes = new TmanCPagAcoes(this);
}

TmanCPag::~TmanCPag() = default;

void TmanCPag::CriaDados()
{
    using namespace mancpag;
    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grid = new QGridLayout(pnlEdit);
    CriaCampos(pnlEdit, {"NUMDOCTO", "FK_TIPODOC", "FK_SITUACAO"});
    FK_SITUACAO->SetWidthSubEdit(0);
    CriaCampos(pnlEdit, {"FK_Indice"});
    TipoDespesa = new QComboBox(pnlEdit);
    TipoDespesa->setObjectName(QStringLiteral("TipoDespesa"));
    TipoDespesa->addItems({QStringLiteral("FORNECEDOR"), QStringLiteral("DESPESA"), U("PRÉ FORNEC.")});
    CriaCampos(pnlEdit, {"FK_CliFor", "Descricao", "DOCTOINTERNO"},
               {QStringLiteral("Fornecedor"), "Nome;NomeResumido;CPF"});
    DOCTOINTERNO->SetCaption(U("Referência / Código da Receita"));
    DistribuicaoLucros = new QCheckBox(QStringLiteral("Distribuir Lucros"), pnlEdit);
    DistribuicaoLucros->setObjectName(QStringLiteral("DistribuicaoLucros"));
    DistribuicaoLucros->setVisible(false);
    FK_CLIVINCULADO = Localiza(dsCPag, pnlEdit, "FK_CLIVINCULADO", QStringLiteral("Cliente vinculado"), "AllCliFor",
                               "PK_CLIFOR", "Nome;NomeResumido;CPF", "FK_CLIVINCULADO");
    Dispoe(grid, {{NUMDOCTO, 0, 0}, {FK_TIPODOC, 0, 1}, {FK_SITUACAO, 0, 2}, {FK_Indice, 0, 3},
                  {new QLabel(QStringLiteral("Tipo de Despesa"), pnlEdit), 1, 0}, {TipoDespesa, 2, 0},
                  {FK_CliFor, 2, 1, 2}, {DistribuicaoLucros, 2, 3}, {Descricao, 3, 0, 2}, {DOCTOINTERNO, 3, 2},
                  {FK_CLIVINCULADO, 3, 3}});

    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    CriaGeral();
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlEdit);
        layout->addWidget(KxPageControl2, 1);
    }

    connect(DistribuicaoLucros, &QCheckBox::clicked, this, [this](bool marcado) {
        if (EmEdicao())
            Seta("DISTRIBUICAOLUCROS", marcado ? QStringLiteral("1") : QStringLiteral("0"));
    });
    FK_CliFor->OnExit = [this](QWidget*) { Protegido([this] { FK_CliForExit(); }); };
    FK_CLIVINCULADO->OnExit = [this](QWidget*) { Protegido([this] { FK_CliForExit(); }); };
    FK_CliFor->BeforeSearch = [this](QObject*) { FK_CliFor->SetLocateWhere(m_filtroFornecedor); };
    FK_CLIVINCULADO->BeforeSearch = [this](QObject*) { FK_CLIVINCULADO->SetLocateWhere(m_filtroFornecedor); };
    const auto condicaoTipoDoc = [this](QObject*) {
        FK_TIPODOC->SetLocateWhere(QStringLiteral("FORMAPAGTO = 0 AND TIPO IN('A','P')"));
    };
    FK_TIPODOC->BeforeSearch = condicaoTipoDoc;
    FK_SITUACAO->BeforeSearch = condicaoTipoDoc;
    connect(TipoDespesa, &QComboBox::activated, this, [this] { Protegido([this] { TipoDespesaClick(); }); });
}

void TmanCPag::CriaGeral()
{
    using namespace mancpag;
    tsGeral = new QWidget(KxPageControl2);
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    KxPageControl2->addTab(tsGeral, QStringLiteral("&Geral"));
    auto* g = new QGridLayout(tsGeral);
    CriaCampos(tsGeral, {"VALOROUTROSACRES", "DESCRICAOACRES", "VALORDESCONTO", "DTDESCANTECIPATE",
                         "VALOROUTRASDEDUC", "DESCRICAODEDUC"});
    VALORABATIMENTO = Edit(tsGeral, "VALORABATIMENTO", QStringLiteral("Abatimento"), "VALORABATIMENTO");
    CriaCampos(tsGeral, {"ValorParcela"});
    VALORPAGO = Edit(tsGeral, "VALORPAGO", U("Valor Líquido Pago"), "VALORPAGO");
    VALORPAGO->SetReadOnly(true);
    CriaCampos(tsGeral, {"DTEMISSAO", "DtVencimento"});
    DTPREVISAOPAG = Edit(tsGeral, "DTPREVISAOPAG", U("Data Previsão Pagto."), "DTPREVISAOPAG");
    DTENTRADA = Edit(tsGeral, "DTENTRADA", QStringLiteral("Data Entrada"), "DTENTRADA");
    CriaCampos(tsGeral, {"DtLiquidacao"});
    Dispoe(g, {{VALOROUTROSACRES, 0, 0}, {DESCRICAOACRES, 0, 1}});
    edtJurosAtraso = Mostra(tsGeral, g, "edtJurosAtraso", QStringLiteral("Juros Atraso"), 0, 2);
    edtMultaAtraso = Mostra(tsGeral, g, "edtMultaAtraso", QStringLiteral("Multa Atraso"), 0, 3);
    Dispoe(g, {{VALORDESCONTO, 2, 0}, {DTDESCANTECIPATE, 2, 1}, {VALOROUTRASDEDUC, 2, 2}, {DESCRICAODEDUC, 2, 3},
               {VALORABATIMENTO, 3, 0}, {ValorParcela, 3, 1}, {VALORPAGO, 3, 2}});
    edtValorLiquidoPrevisto = Mostra(tsGeral, g, "edtValorLiquidoPrevisto", U("Valor Líquido Previsto"), 4, 0);
    edtSaldoPagar = Mostra(tsGeral, g, "edtSaldoPagar", QStringLiteral("Saldo a Pagar"), 4, 1);
    edtSaldoCorrigido = Mostra(tsGeral, g, "edtSaldoCorrigido", QStringLiteral("Saldo a Pagar Corrigido"), 4, 2);
    Dispoe(g, {{DTEMISSAO, 6, 0}, {DtVencimento, 6, 1}, {DTPREVISAOPAG, 6, 2}, {DTENTRADA, 6, 3}, {DtLiquidacao, 7, 0}});
    edtMesAno = new QLineEdit(tsGeral);
    edtMesAno->setObjectName(QStringLiteral("edtMesAno"));
    edtMesAno->setInputMask(QStringLiteral("99/9999;_"));
    g->addWidget(new QLabel(QStringLiteral("Mês/Ano"), tsGeral), 7, 1);
    g->addWidget(edtMesAno, 7, 2);
    g->setRowStretch(10, 1);

    DTEMISSAO->OnExit = [this](QWidget*) { Protegido([this] { DTEMISSAOExit(); }); };
    DtVencimento->OnExit = [this](QWidget*) { Protegido([this] { DtVencimentoExit(); }); };
    DTENTRADA->OnExit = [this](QWidget*) { Protegido([this] { DtVencimentoExit(); }); };
    DTPREVISAOPAG->OnExit = [this](QWidget*) { Protegido([this] { m_titulo->CheckField(QStringLiteral("DTPREVISAOPAG")); }); };
    DOCTOINTERNO->OnExit = [this](QWidget*) {
        if (KxPageControl2->currentWidget() == tsGeral && ValorParcela->isEnabled())
            ValorParcela->setFocus();
    };
    for (TLabelDBEdit* e : {ValorParcela, VALOROUTROSACRES, DESCRICAOACRES, VALOROUTRASDEDUC, DESCRICAODEDUC})
        e->OnExit = [this](QWidget*) { Protegido([this] { ValorParcelaExit(); }); };
    for (TLabelDBEdit* e : {VALORDESCONTO, VALORABATIMENTO})
        e->OnExit = [this](QWidget*) { Protegido([this] { DescontoExit(); }); };
    DTDESCANTECIPATE->OnExit = [this](QWidget*) {
        if (!EmEdicao())
            return;
        TKxField* f = qCPag->FieldByName(QStringLiteral("DTDESCANTECIPATE"));
        if (f->Value() != f->OldValue())
            m_alterouEncargos = true;
    };
}

void TmanCPag::CriaInstrucao()
{
    using namespace mancpag;
    tsInstrucao = new QWidget(KxPageControl2);
    tsInstrucao->setObjectName(QStringLiteral("tsInstrucao"));
    KxPageControl2->addTab(tsInstrucao, QStringLiteral("Instrução de &Pagamento"));
    auto* layout = new QVBoxLayout(tsInstrucao);
    KxPageControl3 = new QTabWidget(tsInstrucao);
    KxPageControl3->setObjectName(QStringLiteral("KxPageControl3"));
    layout->addWidget(KxPageControl3);
    tsAcresDeduc = new QWidget(KxPageControl3);
    tsAcresDeduc->setObjectName(QStringLiteral("tsAcresDeduc"));
    KxPageControl3->addTab(tsAcresDeduc, U("Acréscimos e Deduções"));
    // How the bank pays the title when it goes in a supplier-payment file.
    tsPagEletronico = new QWidget(KxPageControl3);
    tsPagEletronico->setObjectName(QStringLiteral("tsPagEletronico"));
    fraInstrPagto = new TmanCPagInstrPagto(tsPagEletronico);
    (new QVBoxLayout(tsPagEletronico))->addWidget(fraInstrPagto);
    fraInstrPagto->SetDataSet(DmFinCPag()->qCPagInstrPagto);
    KxPageControl3->addTab(tsPagEletronico, U("Pagamento Eletrônico"));
    QGridLayout* g = CriaEncargos(tsAcresDeduc);
    FK_CONTACORRENTE = Localiza(dsCPag, tsAcresDeduc, "FK_CONTACORRENTE", QStringLiteral("Conta Corrente"),
                                "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta;PK_Bancos", "FK_CONTACORRENTE");
    NUMBORDERO = Edit(tsAcresDeduc, "NUMBORDERO", U("Borderô Número"), "NUMBORDERO");
    NUMBORDERO->SetReadOnly(true);
    Fk_EmpresaOrigem = Localiza(dsCPag, tsAcresDeduc, "Fk_EmpresaOrigem", QStringLiteral("Empresa de Origem Documento"),
                                "ALLEMPRESAS", "Pk_Empresas", "NomeEmpresa", "FK_EMPRESAORIGEM");
    Fk_EmpresaOrigem->setEnabled(false);
    g->addWidget(FK_CONTACORRENTE, 5, 0, 1, 2);
    g->addWidget(NUMBORDERO, 5, 2);
    g->addWidget(Fk_EmpresaOrigem, 6, 0, 1, 3);
    g->setRowStretch(7, 1);

    FK_CONTACORRENTE->BeforeSearch = [this](QObject*) {
        FK_CONTACORRENTE->SetLocateWhere(QStringLiteral("FK_Empresas = ") +
                                         QString::number(finfiltros::EmpresaCarregada()) +
                                         QStringLiteral(" AND Ativo = '1'"));
    };
    for (TLabelDBEdit* e : {DtJurosApartir, DtMultaApartir})
        e->OnExit = [this, e](QWidget*) {
            if (!EmEdicao())
                return;
            TKxField* f = qCPag->FieldByName(e->DataField());
            if (f->Value() != f->OldValue())
                m_alterouEncargos = true;
            if (!f->IsNull() && f->AsString().trimmed().isEmpty())
                f->Clear();
        };
}

void TmanCPag::CriaFrames()
{
    using namespace mancpag;
    CriaAbas(QStringLiteral("&Baixa de Pagamento"), QStringLiteral("FinCPagOcorrencia"), QStringLiteral("FK_CPag"));

    // "Apropriação" and "Centro Custo" of "&Geral" edit the current apportionment row.
    FK_ApropFinan = Localiza(fraRateio->dsApropRateio, tsGeral, "FK_ApropFinan", U("Apropriação"), "FinApropFinan",
                             "PK_ApropFinan", "Descricao", "FK_APROPFINAN");
    FK_CentroCusto = Localiza(fraRateio->dsApropRateio, tsGeral, "FK_CentroCusto", QStringLiteral("Centro Custo"),
                              "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO", "DESCRICAO_CUSTO;APELIDO;PK_APROPFINAN",
                              "FK_CENTROCUSTO");
    lblRateioAprop = new QLabel(U("VIDE \"RATEIO\" POR APROPRIAÇÃO"), tsGeral);
    lblRateioCC = new QLabel(QStringLiteral("VIDE \"RATEIO\" POR C.CUSTO"), tsGeral);
    for (QLabel* l : {lblRateioAprop, lblRateioCC}) {
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
        l->setVisible(false);
    }
    if (auto* g = qobject_cast<QGridLayout*>(tsGeral->layout())) {
        g->addWidget(FK_ApropFinan, 8, 0, 1, 2);
        g->addWidget(FK_CentroCusto, 8, 2, 1, 2);
        g->addWidget(lblRateioAprop, 9, 0, 1, 2);
        g->addWidget(lblRateioCC, 9, 2, 1, 2);
    }
    FK_ApropFinan->BeforeSearch = [this](QObject*) {
        FK_ApropFinan->SetLocateWhere(QStringLiteral("Tipo = 'D' AND Ativo = '1'"));
    };
    FK_ApropFinan->OnExit = [this](QWidget*) { Protegido([this] { RecalculaRateio(); }); };
    FK_CentroCusto->BeforeSearch = [this](QObject*) {
        QString condicao = fraRateio->CondicaoCentroCusto();
        FK_CentroCusto->SetLocateWhere(condicao);
    };

    connect(KxPageControl2, &QTabWidget::currentChanged, this, [this] {
        Protegido([this] {
            if (!qCPag->Active() || qCPag->IsEmpty())
                return;
            if (KxPageControl2->currentWidget() == tsGeral) {
                MostraRateio();
                HabilitaCampos();
            } else if (KxPageControl2->currentWidget() == tsRateio) {
                fraRateio->SetPkTitulo(Chave());
                fraRateio->ValorTitulo = ValorCampo("VALORPARCELA");
                fraRateio->GeraRateioPadrao = TipoDespesa->currentIndex() == 1 && EmEdicao();
                fraRateio->AtualizaTotais(fraRateio->ValorTitulo);
            } else if (KxPageControl2->currentWidget() == tsImpostos) {
                fraImpostos->SetPkTitulo(Chave());
                fraImpostos->ValorTitulo = ValorCampo("VALORPARCELA");
            }
            GetValorLiquido_e_ValorPagar();
        });
    });
}

void TmanCPag::CriaBaixas()
{
    fraBaixas = new TmanCPagDocBaixaCons(tsBaixas, m_titulo.get());
    tsBaixas->layout()->addWidget(fraBaixas);
    // A cheque printed or a write-off cancelled there changes the title shown here.
    const auto recarrega = [this](TmanCPagDocBaixaCons* frame) {
        Protegido([this, frame] {
            if (qCPag->Active() && !EmEdicao())
                RecarregaTitulo();
            frame->LimpaAlteracoes();
        });
    };
    fraBaixas->AoAlterarBaixa = recarrega;
    fraBaixas->AoCancelarBaixa = recarrega;
}

void TmanCPag::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCPag);
    m_titulo->SetValidQry(qCPag);
    HabilitaEdicaoTitulo(false);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    KxPageControl2->setCurrentWidget(tsGeral);
    KxPageControl3->setCurrentWidget(tsAcresDeduc);
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT P.CENTROCUSTOSEMAPROP FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E "
                       "ON E.FK_FINPREFERENCIA = P.PK_PREFERENCIA WHERE E.PK_EMPRESAS = :EMPRESA"),
        QVariantMap{{QStringLiteral("EMPRESA"), finfiltros::EmpresaCarregada()}});
    m_centroCustoSemAprop = !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QStringLiteral("1");
    if (m_centroCustoSemAprop) {
        FK_CentroCusto->LocateTable = QStringLiteral("VIEW_CENTRO_CUSTO");
        FK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;Apelido"));
    }
}

void TmanCPag::AtualizaAcoes()
{
    using namespace mancpag;
    m_permiteBaixa = ToolNavigator1->Direitos() != QStringLiteral("0001") && TemAcesso(QStringLiteral("actFinBaixaPag"));
    Acoes->AtualizaBotoes();
}

void TmanCPag::SituacaoMarcada()
{
    MontaPesquisa();
    LookUpForm->Execute();
}

QString TmanCPag::FiltroSituacao() const
{
    struct TCaixa {
        QCheckBox* caixa;
        QStringList codigos;
    };
    const TCaixa caixas[] = {
        {cbStatusAberto, {"1", "2", "4", "5", "6", "7", "8", "9", "15", "99"}},
        {cbStatusRecebido, {"10"}},
        {cbStatusCancelado, {"3"}},
        {cbStatusAgEmissCheque, {"20"}},
    };
    QStringList partes;
    for (const TCaixa& c : caixas) {
        if (!c.caixa->isChecked())
            continue;
        QStringList quotados;
        for (const QString& codigo : c.codigos)
            quotados << QLatin1Char('\'') + codigo + QLatin1Char('\'');
        partes << QStringLiteral("CPag.FK_Situacao in (") + quotados.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return partes.isEmpty() ? QString() : QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

TSqlComando TmanCPag::SqlPesquisa() const
{
    const QString filtro = FiltroSituacao();
    TSqlComando sql =
        TCPagDAO::SqlTitulos(filtro.isEmpty() ? TSqlComando{} : TSqlComando{QStringLiteral("1 = 1") + filtro, {}});
    sql.Sql += QStringLiteral(" ORDER BY CPAG.DTVENCIMENTO, CPAG.NUMDOCTO");
    return sql;
}

void TmanCPag::MontaPesquisa()
{
    AplicaPesquisa(SqlPesquisa());
    LookUpForm->ColumnsCaptions = {QStringLiteral("Status;") + TCPagFacade::ListaSituacoes()};
    LookUpForm->ReturnFromField = QStringLiteral("ID");
}

int TmanCPag::Situacao() const
{
    return qCPag->Active() && !qCPag->IsEmpty() ? qCPag->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() : 0;
}

void TmanCPag::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    m_chave = QStringLiteral("-1");
    qCPag->Close();
    m_tituloBaixavel = false;
    Acoes->AtualizaBotoes();
}

void TmanCPag::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    if (!m_somenteTitulo) {
        const QString escolhida = LookUpForm->GetFieldValue(QStringLiteral("ID")).trimmed();
        m_chave = escolhida.isEmpty() ? QStringLiteral("-1") : escolhida;
    }
    m_tituloBaixavel = true;
    RecarregaTitulo();
    Rastreia();
    HabilitaEdicaoTitulo(false);
}

void TmanCPag::Rastreia()
{
    using namespace mancpag;
    qRastreabilidade->Close();
    if (!qCPag->Active() || qCPag->IsEmpty())
        return;
    const int origem = qCPag->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger();
    const int origemId = qCPag->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsInteger();
    if (origemId <= 0)
        return;
    try {
        const int chave = origem == 90 || origem == 400 ? static_cast<int>(Chave()) : origemId;
        TFinRastreabilidade::Rastrear(qRastreabilidade, origem, QString(), chave);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        Mensagem(U("Erro na verificação da rastreabilidade do título !\r\n>> ") + erro.Message());
    }
    dbgRastreabilidade->Rebind();
}


void TmanCPag::AbreTitulo(qint64 chave)
{
    m_chave = QString::number(chave);
    m_tituloBaixavel = true;
    RecarregaTitulo();
    Rastreia();
    HabilitaEdicaoTitulo(false);
}

void TmanCPag::RecarregaTitulo()
{
    qCPag->Close();
    qCPag->SetParamByName(QStringLiteral("PK_CPAG"), m_chave.toLongLong());
    qCPag->Open();
    edtPercMulta->setText(PercentualMulta());
    DistribuicaoLucros->setVisible(TfinPreferencia::UsaDistribuicaoLucros());
    if (!qCPag->IsEmpty())
        DistribuicaoLucros->setChecked(qCPag->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->AsString() ==
                                       QStringLiteral("1"));
    CarregaDetalhes();
    MostraMesAno();
    HabilitaCampos();
    MostraRateio();
    AjustaTipoDespesa();
    GetValorLiquido_e_ValorPagar();
}

void TmanCPag::CarregaLayoutPagFor(qint64 conta)
{
    // The supplier-payment profile of the bank of the title's account: its
    // remittance layout decides what the instruction must carry, and its bank
    // is the one the fixed-bank modalities pay through.
    const auto perfil = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 P.NROBANCO, L.EDILAYOUT FROM ALLCONTACORRENTE C "
                       "JOIN ALLAGENCIABANCARIA A ON A.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA "
                       "JOIN FINPAGFORDEF P ON LPAD(CAST(P.NROBANCO AS VARCHAR(3)), 3, '0') = A.FK_BANCO "
                       "AND P.FK_EMPRESAS = C.FK_EMPRESAS "
                       "JOIN ALLEDILAYOUT L ON L.PK_EDILAYOUT = P.FK_EDILAYOUTENVIO "
                       "WHERE C.PK_CONTACORRENTE = :C ORDER BY P.PK_PAGFORDEF"),
        {{QStringLiteral("C"), conta}});
    TKxFormatText* layout = fraInstrPagto->GetFormatText();
    const QString definicao = perfil.isEmpty() ? QString() : kxsql::Text(perfil[0][1]);
    if (definicao.trimmed().isEmpty()) {
        // No profile: a layout loaded for another title must not decide this one's checks.
        if (!layout->Tabelas().NomesTabelas().isEmpty())
            layout->CarregaTabelas(QString());
        fraInstrPagto->SetBancoFixo(0);
        return;
    }
    KxProtege([&] {
        layout->CriaTabelasDefinicao();
        layout->SetDefinicao(definicao);
        layout->AplicaDefinicao();
    });
    fraInstrPagto->SetBancoFixo(perfil[0][0].toInt());
}

void TmanCPag::CarregaDetalhes()
{
    const bool carregado = qCPag->Active() && !qCPag->IsEmpty();
    const qint64 chave = carregado ? qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt() : 0;
    const TKxDecimal valor = carregado ? ValorCampo("VALORPARCELA") : TKxDecimal(0, 2);
    const qint64 fornecedor = carregado ? qCPag->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() : 0;
    fraFollowUp->SetDocumento(QStringLiteral("CP"), 120 /* payable title */, chave, fornecedor);
    // The title's instruction rows follow it, unless some are being typed.
    TKxDataSet* instrucoes = DmFinCPag()->qCPagInstrPagto;
    if (instrucoes->State() == dsBrowse || !instrucoes->Active()) {
        if (!instrucoes->Active() || instrucoes->ChangeCount() == 0) {
            instrucoes->Close();
            if (carregado)
                instrucoes->Open();
        }
    }
    fraInstrPagto->SetTitulo(chave);
    fraInstrPagto->SetFornecedor(fornecedor);
    CarregaLayoutPagFor(carregado ? qCPag->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt() : 0);
    fraFollowUp->Atualizar();
    ApontaRateioImpostos(chave, valor, QStringLiteral("D"));
    fraRateio->GeraRateioPadrao = TipoDespesa->currentIndex() == 1 && EmEdicao();
    fraRateio->CarregaRateio();
    fraRateio->AtualizaEdicao();
    fraImpostos->CarregaRateio();
    fraImpostos->SetSituacao(carregado ? qCPag->FieldByName(QStringLiteral("FK_TIPODOC"))->AsInteger() : 0);
    fraBaixas->SetPkTitulo(chave);
    fraBaixas->SetValorTitulo(valor);
    fraBaixas->SetFornecedor(fornecedor);
    fraBaixas->SetFavorecido(carregado ? kxsql::Text(kxsql::Select(GetDefaultConnection(),
                                                                   QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE "
                                                                                  "PK_CLIFOR = :K"),
                                                                   {{QStringLiteral("K"), fornecedor}})
                                                         .value(0)
                                                         .value(0))
                                             .trimmed()
                                       : QString());
    fraBaixas->Recarrega();
    fraLog->SetPkTitulo(chave);
    fraLog->CarregaOcorrencias();
}

void TmanCPag::GetValorLiquido_e_ValorPagar()
{
    using namespace mancpag;
    if (!qCPag->Active() || qCPag->IsEmpty()) {
        m_tituloBaixavel = false;
        Acoes->AtualizaBotoes();
        return;
    }
    const TKxDecimal juros = m_titulo->ValorJurosAtraso();
    const TKxDecimal multa = m_titulo->ValorMultaAtraso();
    const TKxDecimal saldo = m_titulo->SaldoAPagar();
    MostraValores(juros, multa, saldo, m_titulo->ValorLiquido(), edtSaldoPagar);
    fraBaixas->SetValorLiquido(m_titulo->ValorLiquido());
    fraBaixas->SetSaldoPagar(Situacao() == SitCPagBaixaTotal ? TKxDecimal(0, 2) : saldo);
    const int situacao = Situacao();
    m_tituloBaixavel = saldo.Sign() > 0 && qCPag->State() != dsInsert && situacao != SitCPagCancelado &&
                       situacao != SitCPagAguardandoCheque && situacao != SitCPagAguardandoBordero &&
                       situacao != SitCPagAprovacaoAlcada && situacao != SitCPagAprovacaoControladoria &&
                       situacao != SitCPagAprovacaoFiscal && situacao != SitCPagRenegociado;
    Acoes->AtualizaBotoes();
}

void TmanCPag::HabilitaCampos()
{
    if (!qCPag->Active() || qCPag->IsEmpty())
        return;
    const int origem = qCPag->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger();
    const int situacao = Situacao();
    m_editavelPelaOrigem = !OrigemGerada(origem);
    const bool permite = m_editavelPelaOrigem ||
                         TConfig(TConfig::GeneralName).IsSet(QStringLiteral("GerTitulosPermiteAlterDados"));
    for (QWidget* w : std::initializer_list<QWidget*>{FK_CliFor, ValorParcela, DTEMISSAO, DtVencimento})
        w->setEnabled(permite);
    FK_ApropFinan->setEnabled(m_editavelPelaOrigem);
    FK_CentroCusto->setEnabled(m_editavelPelaOrigem);
    const bool baixado = situacao == SitCPagBaixaParcial || situacao == SitCPagBaixaTotal ||
                         situacao == SitCPagAguardandoCheque || situacao == SitCPagAguardandoBordero;
    for (QWidget* w : std::initializer_list<QWidget*>{VALORDESCONTO, DTDESCANTECIPATE, VALORABATIMENTO,
                                                     VALOROUTRASDEDUC, DESCRICAODEDUC, VALOROUTROSACRES,
                                                     DESCRICAOACRES})
        w->setEnabled(!baixado);
    const bool bloqueia = !EmEdicao() || ((origem == 10 || origem == 15 || origem == 20 || origem == 30) &&
                                          (situacao == SitCPagBaixaParcial || situacao == SitCPagAguardandoCheque));
    tsGeral->setEnabled(!bloqueia);
    tsAcresDeduc->setEnabled(!bloqueia);
    DOCTOINTERNO->setEnabled(origem != OrigemCPagDiversa);
    const bool identidade = situacao != SitCPagBaixaParcial && situacao != SitCPagBaixaTotal &&
                            situacao != SitCPagAguardandoCheque;
    for (QWidget* w : std::initializer_list<QWidget*>{NUMDOCTO, FK_TIPODOC, FK_Indice, TipoDespesa})
        w->setEnabled(identidade);
    FK_CliFor->setEnabled(FK_CliFor->isEnabled() && identidade);
    Acoes->AtualizaBotoes();
}

void TmanCPag::HabilitaEdicaoTitulo(bool ligado)
{
    pnlEdit->setEnabled(ligado);
    tsGeral->setEnabled(ligado);
    tsAcresDeduc->setEnabled(ligado);
    tsPagEletronico->setEnabled(ligado);
    if (!ligado || !EmEdicao())
        return;
    if (qCPag->State() == dsInsert)
        KxPageControl2->setCurrentWidget(tsGeral);
    if (KxPageControl2->currentWidget() == tsGeral) {
        const bool fixa = qCPag->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger() == OrigemCPagAuto;
        QWidget* primeiro = fixa ? static_cast<QWidget*>(Descricao) : static_cast<QWidget*>(NUMDOCTO);
        primeiro->setEnabled(true);
        primeiro->setFocus();
    }
}

void TmanCPag::MostraRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool varias = linhas->Active() && linhas->RecordCount() >= 2;
    FK_ApropFinan->setVisible(!varias);
    FK_CentroCusto->setVisible(!varias);
    if (!varias) {
        FK_ApropFinan->setEnabled(m_editavelPelaOrigem);
        FK_CentroCusto->setEnabled(m_editavelPelaOrigem);
    } else {
        FK_ApropFinan->setEnabled(false);
        FK_CentroCusto->setEnabled(false);
    }
    lblRateioAprop->setVisible(varias);
    lblRateioCC->setVisible(varias);
}

void TmanCPag::AjustaTipoDespesa()
{
    if (!qCPag->Active() || qCPag->IsEmpty())
        return;
    const auto linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                      {{QStringLiteral("K"), qCPag->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()}});
    const bool despesa = !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QStringLiteral("D");
    TipoDespesa->setCurrentIndex(despesa ? 1 : 0);
    // The condition is kept for the next search; the look-up itself stays unfiltered to show the row.
    m_filtroFornecedor = despesa ? QStringLiteral("RECEITADESPESA = 'D'") : QStringLiteral("Fornecedor = '1'");
    FK_CliFor->SetCaption(despesa ? QStringLiteral("Despesa") : QStringLiteral("Fornecedor"));
    const QString tipo = qCPag->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->AsString().trimmed();
    TipoJurosApartir->setCurrentIndex(tipo == QStringLiteral("D") ? 1 : tipo == QStringLiteral("M") ? 2 : 0);
}

void TmanCPag::AplicaFiltroFornecedor(int indice)
{
    switch (indice) {
    case 1:
        m_filtroFornecedor = QStringLiteral("RECEITADESPESA = 'D'");
        FK_CliFor->SetCaption(QStringLiteral("Despesa"));
        break;
    case 2:
        m_filtroFornecedor = QStringLiteral("PreCliente = '1'");
        FK_CliFor->SetCaption(QString::fromUtf8("PRÉ FORNEC."));
        break;
    default:
        m_filtroFornecedor = QStringLiteral("Fornecedor = '1' and Situacao = 'A' ");
        FK_CliFor->SetCaption(QStringLiteral("Fornecedor"));
    }
}

void TmanCPag::TipoDespesaClick()
{
    AplicaFiltroFornecedor(TipoDespesa->currentIndex());
    fraRateio->GeraRateioPadrao = TipoDespesa->currentIndex() == 1 && EmEdicao();
    fraRateio->AgrupaRateio();
    if (qCPag->Active() && !qCPag->IsEmpty())
        fraRateio->AtualizaTotais(ValorCampo("VALORPARCELA"));
}

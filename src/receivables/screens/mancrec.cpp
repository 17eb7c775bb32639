#include "mancrec.h"

#include "mancrecacoes.h"
#include "mancrecdocbaixacons.h"

#include "crecdao.h"
#include "crecfacade.h"
#include "dmfincrec.h"
#include "fincrec.h"

#include "config.h"
#include "erpinfo.h"
#include "finpreferencia.h"
#include "finrastreabilidade.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "manfollowup.h"
#include "manimpostorateio.h"
#include "manlog.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancrec {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxDecimal Decimal(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    if (!v.isNull())
        TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

int Inteiro(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

}  // namespace mancrec

TmanCRec::TmanCRec(QWidget* parent)
    : TmanTitulo(QStringLiteral("CONSULTACRECEBER"), parent)
{
    using namespace mancrec;
    setObjectName(QStringLiteral("manCRec"));
    SetCaption(QStringLiteral("Títulos a Receber"));
    qCRec = DmFinCRec()->qCRec;
    dsCRec = DmFinCRec()->dsCRec;
    m_titulo = TEntidadeCustom::Create<TfinCRec>();
    DefineDados(qCRec, dsCRec, QStringLiteral("FinCRec"), QStringLiteral("FK_CRec"), QStringLiteral("PK_CREC"));
    CriaPesquisa(QString(), {});
    CriaDados();
    CriaInstrucao();
    CriaFrames();
    Acoes = new TmanCRecAcoes(this);
}

TmanCRec::~TmanCRec() = default;

void TmanCRec::CriaDados()
{
    using namespace mancrec;

    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grid = new QGridLayout(pnlEdit);
    CriaCampos(pnlEdit, {"NUMDOCTO", "Descricao", "DOCTOINTERNO"});
    TipoReceita = new QComboBox(pnlEdit);
    TipoReceita->setObjectName(QStringLiteral("TipoReceita"));
    TipoReceita->addItems({QStringLiteral("CLIENTE"), U("PRÉ CLIENTE"), QStringLiteral("RECEITA")});
    CriaCampos(pnlEdit, {"FK_CliFor", "FK_Indice", "FK_TIPODOC", "FK_SITUACAO"}, {QStringLiteral("Cliente"), "Nome"});
    Dispoe(grid, {{NUMDOCTO, 0, 0}, {Descricao, 0, 1, 2}, {DOCTOINTERNO, 0, 3},
                  {new QLabel(QStringLiteral("Tipo de Receita"), pnlEdit), 1, 0}, {TipoReceita, 2, 0},
                  {FK_CliFor, 2, 1, 2}, {FK_Indice, 2, 3}, {FK_TIPODOC, 3, 0, 2}, {FK_SITUACAO, 3, 2, 2}});

    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    tsGeral = new QWidget(KxPageControl2);
    KxPageControl2->addTab(tsGeral, QStringLiteral("&Geral"));
    auto* g = new QGridLayout(tsGeral);
    CriaCampos(tsGeral, {"VALOROUTROSACRES", "DESCRICAOACRES"});
    VALORBOLETO = Edit(tsGeral, "VALORBOLETO", QStringLiteral("Valor Boleto CNAB"), "VALORBOLETO");
    VALORBOLETO->SetReadOnly(true);
    CriaCampos(tsGeral, {"VALORDESCONTO", "VALOROUTRASDEDUC", "DTDESCANTECIPATE", "DESCRICAODEDUC", "ValorParcela"});
    VALORRECEBIDO = Edit(tsGeral, "VALORRECEBIDO", U("Valor Líquido Recebido"), "VALORRECEBIDO");
    VALORRECEBIDO->SetReadOnly(true);
    CriaCampos(tsGeral, {"DTEMISSAO", "DtVencimento"});
    DTPREVISAOREC = Edit(tsGeral, "DTPREVISAOREC", U("Data Previsão Recebto."), "DTPREVISAOREC");
    CriaCampos(tsGeral, {"DtLiquidacao"});
    dtBasePagamentoComissao =
        Edit(tsGeral, "dtBasePagamentoComissao", U("Dt. Base Pagto. Comissão"), "DTBASEPAGAMENTOCOMISSAO");
    dtBasePagamentoComissao->SetReadOnly(true);
    Dispoe(g, {{VALOROUTROSACRES, 0, 0}, {DESCRICAOACRES, 0, 1}, {VALORBOLETO, 0, 2}});
    edtJurosAtraso = Mostra(tsGeral, g, "edtJurosAtraso", QStringLiteral("Juros Atraso"), 1, 0);
    edtMultaAtraso = Mostra(tsGeral, g, "edtMultaAtraso", QStringLiteral("Multa Atraso"), 1, 1);
    Dispoe(g, {{VALORDESCONTO, 3, 0}, {VALOROUTRASDEDUC, 3, 1}, {DTDESCANTECIPATE, 3, 2}, {DESCRICAODEDUC, 3, 3},
               {ValorParcela, 4, 0}, {VALORRECEBIDO, 4, 1}});
    edtValorLiquidoPrevisto = Mostra(tsGeral, g, "edtValorLiquidoPrevisto", U("Valor Líquido Previsto"), 5, 0);
    edtSaldoReceber = Mostra(tsGeral, g, "edtSaldoReceber", QStringLiteral("Saldo a Receber"), 5, 1);
    edtSaldoCorrigido = Mostra(tsGeral, g, "edtSaldoCorrigido", QStringLiteral("Saldo a Receber Corrigido"), 5, 2);
    Dispoe(g, {{DTEMISSAO, 7, 0}, {DtVencimento, 7, 1}, {DTPREVISAOREC, 7, 2}, {DtLiquidacao, 7, 3},
               {dtBasePagamentoComissao, 8, 0}});
    edtMesAno = new QLineEdit(tsGeral);
    edtMesAno->setObjectName(QStringLiteral("edtMesAno"));
    edtMesAno->setInputMask(QStringLiteral("99/9999;_"));
    g->addWidget(new QLabel(QStringLiteral("Mês/Ano"), tsGeral), 8, 1);
    g->addWidget(edtMesAno, 8, 2);
    g->setRowStretch(9, 1);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlEdit);
        layout->addWidget(KxPageControl2, 1);
    }

    FK_CliFor->OnExit = [this](QWidget*) { Protegido([this] { FK_CliForExit(); }); };
    DtVencimento->OnExit = [this](QWidget*) { Protegido([this] { DtVencimentoExit(); }); };
    for (TLabelDBEdit* e : {ValorParcela, VALOROUTROSACRES, DESCRICAOACRES, VALOROUTRASDEDUC, DESCRICAODEDUC})
        e->OnExit = [this](QWidget*) { Protegido([this] { ValorParcelaExit(); }); };
    connect(TipoReceita, &QComboBox::activated, this, [this] { Protegido([this] { TipoReceitaClick(); }); });
}

void TmanCRec::CriaInstrucao()
{
    using namespace mancrec;
    tsAcresDeduc = new QWidget(KxPageControl2);
    KxPageControl2->addTab(tsAcresDeduc, U("Acréscimos e Deduções"));
    QGridLayout* g = CriaEncargos(tsAcresDeduc);
    FK_CONTACORRENTE = new TKxLocateCode(tsAcresDeduc);
    FK_CONTACORRENTE->setObjectName(QStringLiteral("FK_CONTACORRENTE"));
    FK_CONTACORRENTE->SetCaption(QStringLiteral("Conta Corrente"));
    FK_CONTACORRENTE->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_CONTACORRENTE->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_CONTACORRENTE->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_CONTACORRENTE->SetDataSource(dsCRec);
    FK_CONTACORRENTE->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    g->addWidget(FK_CONTACORRENTE, 5, 0, 1, 3);
    g->setRowStretch(6, 1);

    tsRecEletronico = new QWidget(KxPageControl2);
    KxPageControl2->addTab(tsRecEletronico, U("Recebimento Eletrônico"));
    auto* r = new QGridLayout(tsRecEletronico);
    ValorMoraApartir = Edit(tsRecEletronico, "ValorMoraApartir", U("Mora Diária"), "VALORMORAAPARTIR");
    DtMoraApartir = Edit(tsRecEletronico, "DtMoraApartir", U("Data Mora Diária a partir"), "DTMORAAPARTIR");
    NUMBANCARIO = Edit(tsRecEletronico, "NUMBANCARIO", U("Nro.Bancário"), "NUMBANCARIO");
    NUMBANCARIO->SetReadOnly(true);
    DiasProtesto = Edit(tsRecEletronico, "DiasProtesto", QStringLiteral("Qtde. de Dias p/ Protesto"), "DIASPROTESTO");
    r->addWidget(ValorMoraApartir, 0, 0);
    r->addWidget(DtMoraApartir, 0, 1);
    r->addWidget(NUMBANCARIO, 1, 0);
    r->addWidget(DiasProtesto, 1, 1);
    r->setRowStretch(2, 1);

    for (auto [e, campo] : {std::pair{DtJurosApartir, "DTJUROSAPARTIR"}, std::pair{DtMultaApartir, "DTMULTAAPARTIR"},
                            std::pair{ValorMoraApartir, "VALORMORAAPARTIR"}, std::pair{DtMoraApartir, "DTMORAAPARTIR"},
                            std::pair{DiasProtesto, "DIASPROTESTO"}, std::pair{VALORDESCONTO, "VALORDESCONTO"},
                            std::pair{DTDESCANTECIPATE, "DTDESCANTECIPATE"}})
        e->OnExit = [this, nome = QString::fromLatin1(campo)](QWidget*) {
            Protegido([this, nome] { CampoInstrucaoExit(nome); });
        };
}

void TmanCRec::CriaFrames()
{
    using namespace mancrec;
    CriaAbas(QStringLiteral("&Baixa de Recebimento"), QStringLiteral("FinCRecOcorrencia"), QStringLiteral("FK_CRec"));
    connect(KxPageControl2, &QTabWidget::currentChanged, this, [this] {
        Protegido([this] {
            if (KxPageControl2->currentWidget() == tsRateio && qCRec->Active() && !qCRec->IsEmpty()) {
                fraRateio->ValorTitulo = ValorCampo("VALORPARCELA");
                fraRateio->AtualizaTotais(fraRateio->ValorTitulo);
            } else if (KxPageControl2->currentWidget() == tsGeral) {
                HabilitaCampos();
            }
            GetValorLiquido_e_ValorReceber();
        });
    });
}

void TmanCRec::CriaBaixas()
{
    fraBaixas = new TmanCRecDocBaixaCons(tsBaixas, m_titulo.get());
    tsBaixas->layout()->addWidget(fraBaixas);
}

void TmanCRec::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCRec);
    m_titulo->SetValidQry(qCRec);
    ModoEdicao(false);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
}

void TmanCRec::AtualizaAcoes()
{
    using namespace mancrec;
    m_acoesPermitidas = ToolNavigator1->Direitos() != QStringLiteral("0001") &&
                        TemAcesso(QStringLiteral("actFinRecTitulos"));
    Acoes->AtualizaBotoes();
}

QString TmanCRec::CondicaoStatus() const
{
    QStringList partes;
    if (cbStatusAberto->isChecked())
        partes << QStringLiteral("CR.FK_SITUACAO IN ('1','2','4','5','6','7','8','9','15','99')");
    if (cbStatusRecebido->isChecked())
        partes << QStringLiteral("CR.FK_SITUACAO IN ('10')");
    if (cbStatusCancelado->isChecked())
        partes << QStringLiteral("CR.FK_SITUACAO IN ('3')");
    return partes.isEmpty() ? QString() : QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void TmanCRec::PreparaPesquisa()
{
    const QString status = CondicaoStatus();
    TSqlComando sql =
        TCRecDAO::SqlConsultaTitulos(status.isEmpty() ? TSqlComando{} : TSqlComando{QStringLiteral("1 = 1") + status, {}});
    sql.Sql += QStringLiteral(" ORDER BY CR.DTVENCIMENTO, CR.NUMDOCTO");
    AplicaPesquisa(sql);
    QString lista;
    TCRecFacade::ListaSituacoes(lista);
    LookUpForm->ColumnsCaptions = {QStringLiteral("Status;") + lista};
}

void TmanCRec::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    m_chave = QStringLiteral("-1");
    qCRec->Close();
    Acoes->AtualizaBotoes();
}

void TmanCRec::KxPagDadosShow()
{
    using namespace mancrec;
    TFormPadraoSql::KxPagDadosShow();
    if (!m_somenteTitulo) {
        const QString escolhida = LookUpForm->GetFieldValue(QStringLiteral("ID")).trimmed();
        m_chave = escolhida.isEmpty() ? QStringLiteral("-1") : escolhida;
    }
    ReabreTitulo();
    qRastreabilidade->Close();
    if (!qCRec->IsEmpty()) {
        const int origemId = qCRec->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsInteger();
        const QString reneg = qCRec->FieldByName(QStringLiteral("FK_ORIGEMRENEGOCIACAO"))->AsString().trimmed();
        if (origemId >= 1 || !reneg.isEmpty()) {
            try {
                TFinRastreabilidade::Rastrear(qRastreabilidade,
                                              qCRec->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger(), reneg,
                                              origemId);
            } catch (const EKxError& erro) {
                Mensagem(U("Erro na verificação da rastreabilidade do título !\r\n>> ") + erro.Message());
            }
            dbgRastreabilidade->Rebind();
        }
    }
    ModoEdicao(false);
}



void TmanCRec::ReabreTitulo()
{
    qCRec->Close();
    qCRec->SetParamByName(QStringLiteral("PK_CREC"), m_chave.toLongLong());
    qCRec->Open();
    AtualizaPercMulta();
    ApontaFrames();
    DerivaTipoReceita();
    MostraMesAno();
    HabilitaCampos();
    GetValorLiquido_e_ValorReceber();
    const int situacao = qCRec->IsEmpty() ? 0 : qCRec->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    if (situacao == 20 || situacao == SitCRecRenegociado)
        m_podeBaixar = false;
    Acoes->AtualizaBotoes();
}

void TmanCRec::ApontaFrames()
{
    const qint64 chave = qCRec->Active() && !qCRec->IsEmpty()
                             ? qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt()
                             : 0;
    const TKxDecimal valor = qCRec->Active() && !qCRec->IsEmpty() ? ValorCampo("VALORPARCELA") : TKxDecimal(0, 2);
    ApontaRateioImpostos(chave, valor, QStringLiteral("C"));
    fraRateio->AtualizaEdicao();
    fraRateio->CarregaRateio();
    fraImpostos->CarregaRateio();
    fraBaixas->SetPkTitulo(chave);
    fraBaixas->SetValorTitulo(valor);
    fraBaixas->Recarrega();
    fraLog->SetPkTitulo(chave);
    fraLog->CarregaOcorrencias();
    fraFollowUp->SetDocumento(QStringLiteral("CR"), 150 /* receivable title */, chave,
                              qCRec->Active() && !qCRec->IsEmpty()
                                  ? qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()
                                  : 0);
    fraFollowUp->Atualizar();
}

void TmanCRec::GetValorLiquido_e_ValorReceber()
{
    using namespace mancrec;
    if (!qCRec->Active() || qCRec->IsEmpty()) {
        m_podeBaixar = false;
        return;
    }
    const TKxDecimal juros = m_titulo->CalculaJuros();
    const TKxDecimal multa = m_titulo->CalculaMulta();
    const TKxDecimal saldo = m_titulo->SaldoAReceber();
    MostraValores(juros, multa, saldo, m_titulo->ValorLiquido(), edtSaldoReceber);
    fraBaixas->SetSaldoReceber(saldo);
    const int situacao = qCRec->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    m_podeBaixar = saldo.Sign() > 0 && qCRec->State() != dsInsert && situacao != SitCRecCancelado &&
                   situacao != 20 && situacao != 22 && situacao != SitCRecRenegociado;
    Acoes->AtualizaBotoes();
}

void TmanCRec::AtualizaPercMulta()
{
    edtPercMulta->setText(PercentualMulta());
}

void TmanCRec::HabilitaCampos()
{
    using namespace mancrec;
    if (!qCRec->Active() || qCRec->IsEmpty())
        return;
    const int origem = qCRec->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger();
    const int situacao = qCRec->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    m_editavelPorOrigem = !OrigemGerada(origem);
    for (QWidget* w : std::initializer_list<QWidget*>{NUMDOCTO, FK_TIPODOC, FK_Indice, TipoReceita, FK_CliFor,
                                                     ValorParcela, DTEMISSAO, DtVencimento})
        w->setEnabled(m_editavelPorOrigem);
    if (!m_editavelPorOrigem) {
        TConfig config(TConfig::GeneralName);
        const bool permite =
            config.GetValue(QStringLiteral("GerTitulosPermiteAlterDados")).toString().trimmed() == QStringLiteral("1");
        for (QWidget* w : std::initializer_list<QWidget*>{FK_CliFor, ValorParcela, DTEMISSAO, DtVencimento})
            w->setEnabled(permite);
    }
    const bool baixado = situacao == SitCRecBaixaParcial || situacao == SitCRecBaixaTotal || situacao == 20;
    for (QWidget* w : std::initializer_list<QWidget*>{VALORDESCONTO, DTDESCANTECIPATE, VALOROUTRASDEDUC, DESCRICAODEDUC,
                                                     VALOROUTROSACRES, DESCRICAOACRES})
        w->setEnabled(!baixado);
    const bool bloqueiaAbas = !EmEdicao() || ((origem == 10 || origem == 15 || origem == 20 || origem == 30) &&
                                              (situacao == SitCRecBaixaParcial || situacao == 20));
    for (QWidget* aba : {tsGeral, tsAcresDeduc, tsRecEletronico})
        KxPageControl2->setTabEnabled(KxPageControl2->indexOf(aba), !bloqueiaAbas || aba == tsGeral);
    DOCTOINTERNO->setEnabled(origem != OrigemCRecDiversa);
    // The document's identity stays open while nothing was received.
    for (QWidget* w : std::initializer_list<QWidget*>{NUMDOCTO, FK_TIPODOC, FK_Indice, TipoReceita, FK_CliFor})
        w->setEnabled(!baixado);
    Acoes->AtualizaBotoes();
}

void TmanCRec::ModoEdicao(bool editando)
{
    pnlEdit->setEnabled(editando);
    for (QWidget* aba : {tsAcresDeduc, tsRecEletronico})
        KxPageControl2->setTabEnabled(KxPageControl2->indexOf(aba), editando);
    tsGeral->setEnabled(editando);
}

void TmanCRec::DerivaTipoReceita()
{
    if (!qCRec->Active() || qCRec->IsEmpty())
        return;
    const auto linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT RECEITADESPESA, PRECLIENTE FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                      {{QStringLiteral("K"), qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()}});
    int indice = 0;
    if (!linhas.isEmpty()) {
        if (kxsql::Text(linhas[0][0]).trimmed() == QStringLiteral("R"))
            indice = 2;
        else if (kxsql::Text(linhas[0][1]).trimmed() == QStringLiteral("1"))
            indice = 1;
    }
    TipoReceita->setCurrentIndex(indice);
    const QString tipo = qCRec->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->AsString().trimmed();
    TipoJurosApartir->setCurrentIndex(tipo == QStringLiteral("D") ? 1 : tipo == QStringLiteral("M") ? 2 : 0);
}

void TmanCRec::TipoReceitaClick()
{
    switch (TipoReceita->currentIndex()) {
    case 2:
        m_filtroCliente = QStringLiteral("RECEITADESPESA = 'R'");
        FK_CliFor->SetCaption(QStringLiteral("Receita"));
        break;
    case 1:
        m_filtroCliente = QStringLiteral("PreCliente = '1'");
        FK_CliFor->SetCaption(QString::fromUtf8("PRÉ CLIENTE"));
        break;
    default:
        m_filtroCliente = QStringLiteral("Cliente = '1'");
        FK_CliFor->SetCaption(QStringLiteral("Cliente"));
    }
    FK_CliFor->SetLocateWhere(m_filtroCliente);
}

#include "mancpagauto.h"

#include "cpagautohandle.h"
#include "dmfincpag.h"
#include "fincampos.h"
#include "fincpag.h"
#include "fincpagauto.h"
#include "finpreferencia.h"
#include "manapropfinanrateio.h"
#include "rateiotitulo.h"
#include "titulotelas.h"

#include "erpinfo.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcombobox.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancpagauto {

using fincampos::U;

template <class F>
void Protegido(F&& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

qint64 EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

using titulotelas::Edit;
using titulotelas::Localiza;

TKxDBComboBox* Combo(TKxDataSource* ds, QWidget* pai, const char* nome, const QStringList& itens,
                     const QStringList& chaves, const char* campo)
{
    auto* c = new TKxDBComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetItems(itens);
    c->SetItemsKey(chaves);
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(campo));
    return c;
}

// Captions of bound controls sit above them: the grid leaves them room.
QGridLayout* Grade(QWidget* pai)
{
    auto* grid = new QGridLayout(pai);
    grid->setContentsMargins(6, 24, 6, 6);
    grid->setVerticalSpacing(24);
    return grid;
}

// A caption above its control in the grid.
void Poe(QGridLayout* grid, QWidget* pai, const QString& caption, QWidget* controle, int linha, int coluna,
         int colunas = 1)
{
    grid->addWidget(new QLabel(caption, pai), linha, coluna, 1, colunas);
    grid->addWidget(controle, linha + 1, coluna, 1, colunas);
}

}  // namespace mancpagauto

std::function<bool(QWidget*, const QString&, const QString&, const QString&, QString*)> TmanCPagAuto::PedeTexto =
    [](QWidget* parent, const QString& titulo, const QString& pergunta, const QString& proposto, QString* resposta) {
        bool ok = false;
        *resposta = QInputDialog::getText(parent, titulo, pergunta, QLineEdit::Normal, proposto, &ok);
        return ok;
    };

TmanCPagAuto::TmanCPagAuto(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_modelo(TEntidadeCustom::Create<TfinCPagAuto>())
    , m_preferencia(TEntidadeCustom::Create<TfinPreferencia>())
{
    using namespace mancpagauto;
    setObjectName(QStringLiteral("manCPagAuto"));
    SetCaption(QStringLiteral("Cadastro de Despesas Fixas"));
    qCPagAuto = DmFinCPag()->qCPagAuto;
    dsCPagAuto = DmFinCPag()->dsCPagAuto;
    m_modelo->SetValidQry(qCPagAuto);
    m_preferencia->SetValidQry(qCPagAuto);

    LookUpForm1 = titulotelas::Pesquisa(KxPagPesquisa, "LookUpForm1");

    CriaDados();
    CriaAbas();

    btReprocessar = new QPushButton(QStringLiteral("Ano Inicial"), this);
    btReprocessar->setObjectName(QStringLiteral("btReprocessar"));
    btReprocessar->setToolTip(QStringLiteral("Reprocessar Ano inicial"));
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa)) {
        auto* barra = new QHBoxLayout;
        barra->addWidget(btReprocessar);
        barra->addStretch(1);
        layout->insertLayout(0, barra);
    }
    connect(btReprocessar, &QPushButton::clicked, this, [this] { Protegido([this] { btReprocessarClick(); }); });
    connect(btnGerarDespesas, &QPushButton::clicked, this, [this] { Protegido([this] { btnGerarDespesasClick(); }); });
    connect(btnCancelarDespesas, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnCancelarDespesasClick(); }); });
}

TmanCPagAuto::~TmanCPagAuto() = default;

void TmanCPagAuto::CriaDados()
{
    using namespace mancpagauto;
    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grid = Grade(pnlEdit);
    TipoMovto = Combo(dsCPagAuto, pnlEdit, "TipoMovto", {QStringLiteral("DESPESA"), QStringLiteral("RECEITA")},
                      {QStringLiteral("D"), QStringLiteral("R")}, "TIPOMOVTO");
    TipoMovto->setEnabled(false);
    NUMDOCTO = Edit(dsCPagAuto, pnlEdit, "NUMDOCTO", QStringLiteral("Documento"), "NUMDOCTO");
    NUMDOCTO->setMaxLength(12);
    TipoDespesa = new QComboBox(pnlEdit);
    TipoDespesa->setObjectName(QStringLiteral("TipoDespesa"));
    TipoDespesa->addItems({QStringLiteral("FORNECEDOR"), QStringLiteral("DESPESA")});
    FK_CliFor = Localiza(dsCPagAuto, pnlEdit, "FK_CliFor", QStringLiteral("Fornecedor"), "AllCliFor", "PK_CLIFOR",
                         "Nome;NomeResumido;CPF", "FK_CLIFOR");
    FK_CliFor->LocateListFields = QStringLiteral("RECEITADESPESA,Fk_ApropFinanPadrao");
    QtdeParcelas = Edit(dsCPagAuto, pnlEdit, "QtdeParcelas", QStringLiteral("Qtde. Parcelas"), "QTDEPARCELAS");
    DiaVencto = Edit(dsCPagAuto, pnlEdit, "DiaVencto", QStringLiteral("Dia Vencto."), "DIAVENCTO");
    ValorParcela = Edit(dsCPagAuto, pnlEdit, "ValorParcela", QStringLiteral("Valor"), "VALORPARCELA");
    ValorTotal = Edit(dsCPagAuto, pnlEdit, "ValorTotal", QStringLiteral("Valor Total"), "VALORTOTAL");
    MESANOINICIAL = Edit(dsCPagAuto, pnlEdit, "MESANOINICIAL", U("Mês/Ano Inicial"), "MESANOINICIAL");
    MESANOINICIAL->setMaxLength(7);
    edtMesAnoFinal = new QLineEdit(pnlEdit);
    edtMesAnoFinal->setObjectName(QStringLiteral("edtMesAnoFinal"));
    edtMesAnoFinal->setEnabled(false);
    periodicidade = Combo(dsCPagAuto, pnlEdit, "periodicidade",
                          {QStringLiteral("Semanal"), QStringLiteral("Quinzenal"), QStringLiteral("Mensal"),
                           QStringLiteral("Bimestral"), QStringLiteral("Trimestral"), QStringLiteral("Semestral"),
                           QStringLiteral("Anual")},
                          {QStringLiteral("S"), QStringLiteral("Q"), QStringLiteral("M"), QStringLiteral("B"),
                           QStringLiteral("T"), QStringLiteral("6"), QStringLiteral("A")},
                          "PERIODICIDADE");
    AJUSTADTPREVISAO = Combo(dsCPagAuto, pnlEdit, "AJUSTADTPREVISAO",
                             {QStringLiteral("Preferencias"), QStringLiteral("Antecipar"), QStringLiteral("Prorrogar")},
                             {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("P")}, "AJUSTEPREVVENCTO");
    FK_Indice = Localiza(dsCPagAuto, pnlEdit, "FK_Indice", U("Índice"), "ALLINDICE", "PK_INDICE", "DESCRICAO",
                         "FK_INDICE");
    Descricao = Edit(dsCPagAuto, pnlEdit, "Descricao", U("Descrição"), "DESCRICAO");

    Poe(grid, pnlEdit, QStringLiteral("Tipo Movimento"), TipoMovto, 0, 0);
    grid->addWidget(NUMDOCTO, 1, 1);
    Poe(grid, pnlEdit, QStringLiteral("Tipo de Despesa"), TipoDespesa, 0, 2);
    grid->addWidget(FK_CliFor, 1, 3, 1, 3);
    grid->addWidget(QtdeParcelas, 2, 0);
    grid->addWidget(DiaVencto, 2, 1);
    grid->addWidget(ValorParcela, 2, 2);
    grid->addWidget(ValorTotal, 2, 3);
    grid->addWidget(MESANOINICIAL, 2, 4);
    Poe(grid, pnlEdit, U("Mês/Ano Final"), edtMesAnoFinal, 3, 5);
    Poe(grid, pnlEdit, QStringLiteral("Periodicidade"), periodicidade, 3, 0);
    Poe(grid, pnlEdit, QStringLiteral("Ajuste Prev. Pgto"), AJUSTADTPREVISAO, 3, 1);
    grid->addWidget(FK_Indice, 4, 2);
    grid->addWidget(Descricao, 4, 3, 1, 2);

    // A field is checked as the user leaves it after typing; one the focus
    // merely passed through waits for the save. What a field fills runs always.
    const auto checa = [this](const char* campo) {
        return [this, campo](QWidget* controle) {
            if (EmEdicao() && !KxSoPassou(controle))
                ValidaDados(QString::fromLatin1(campo));
        };
    };
    DiaVencto->OnExit = checa("DIAVENCTO");
    NUMDOCTO->OnExit = checa("NUMDOCTO");
    QtdeParcelas->OnExit = [this](QWidget* controle) { QtdeParcelasExit(KxSoPassou(controle)); };
    MESANOINICIAL->OnExit = [this](QWidget* controle) {
        if (EmEdicao() && !KxSoPassou(controle))
            ValidaDados(QStringLiteral("MESANOINICIAL"));
        AtualizaMesAnoFinal();
    };
    const auto valorExit = [this](QWidget* controle) {
        if (!EmEdicao())
            return;
        if (!KxSoPassou(controle))
            ValidaDados(controle == ValorTotal ? QStringLiteral("VALORTOTAL") : QStringLiteral("VALORPARCELA"));
        fraRateio->ValorTitulo = ValorDoCampo("VALORPARCELA");
        MostraPaineisRateio();
    };
    ValorParcela->OnExit = valorExit;
    ValorTotal->OnExit = valorExit;
    connect(periodicidade, &QComboBox::currentIndexChanged, this,
            [this] { Protegido([this] { AtualizaMesAnoFinal(); }); });
    connect(TipoDespesa, &QComboBox::activated, this, [this] { Protegido([this] { TipoDespesaClick(); }); });
    FK_CliFor->BeforeSearch = [this](QObject*) { FK_CliFor->SetLocateWhere(m_filtroFornecedor); };
    FK_CliFor->OnExit = [this](QWidget*) {
        edtPercMulta->setText(PercentualMulta());
        if (!EmEdicao() || TipoDespesa->currentIndex() != 1)
            return;
        const auto linhas =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FK_APROPFINANPADRAO FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                          {{QStringLiteral("K"), qCPagAuto->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()}});
        const qint64 padrao = linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
        if (padrao > 0) {
            LinhaDeRateio();
            fraRateio->qApropRateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(padrao);
        }
    };
    TipoDespesaClick();
}

void TmanCPagAuto::CriaAbas()
{
    using namespace mancpagauto;
    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    const auto aba = [this](const QString& caption, const char* nome) {
        return titulotelas::Aba(KxPageControl2, caption, nome);
    };
    tsGeral = aba(QStringLiteral("Geral"), "tsGeral");
    tsAcrescimos = aba(U("Instrução de Pagamento - Acréscimos e Deduções"), "tsAcrescimos");
    tsPagtoEletronico = aba(U("Pagamento Eletrônico"), "tsPagtoEletronico");
    tsRateio = aba(U("&Rateio de Apropriação"), "tsRateio");

    fraRateio = new TmanApropFinanRateio(tsRateio, qCPagAuto);
    fraRateio->SetDataSetMestre(qCPagAuto);
    fraRateio->TabelaRateio = QStringLiteral("FinCPagAutoApropRateio");
    fraRateio->CampoFK = QStringLiteral("FK_CPagAuto");
    fraRateio->TabelaTitulo = QStringLiteral("FinCPagAuto");
    fraRateio->CampoPK = QStringLiteral("PK_CPagAuto");
    (new QVBoxLayout(tsRateio))->addWidget(fraRateio);

    TKxDataSource* dsRateio = fraRateio->dsApropRateio;
    auto* g = Grade(tsGeral);
    FK_ApropFinan = Localiza(dsRateio, tsGeral, "FK_ApropFinanGeral", U("Apropriação"), "FinApropFinan",
                             "PK_APROPFINAN", "Descricao", "FK_APROPFINAN");
    FK_CentroCusto = Localiza(dsRateio, tsGeral, "FK_CentroCustoGeral", QStringLiteral("Centro Custo"),
                              "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO", "DESCRICAO_CUSTO;APELIDO;PK_APROPFINAN",
                              "FK_CENTROCUSTO");
    pnlVidaApropriacao = new QLabel(U("VIDE \"RATEIO\" POR APROPRIAÇÃO"), tsGeral);
    pnlVidaApropriacao->setObjectName(QStringLiteral("pnlVidaApropriacao"));
    pnlVideCentroCusto = new QLabel(QStringLiteral("VIDE \"RATEIO\" POR C.CUSTO"), tsGeral);
    pnlVideCentroCusto->setObjectName(QStringLiteral("pnlVideCentroCusto"));
    pnlVidaApropriacao->setVisible(false);
    pnlVideCentroCusto->setVisible(false);
    dtEmissao = new QDateEdit(QDate::currentDate(), tsGeral);
    dtEmissao->setObjectName(QStringLiteral("dtEmissao"));
    dtEmissao->setCalendarPopup(true);
    dtEntrada = new QDateEdit(QDate::currentDate(), tsGeral);
    dtEntrada->setObjectName(QStringLiteral("dtEntrada"));
    dtEntrada->setCalendarPopup(true);
    g->addWidget(FK_ApropFinan, 0, 0, 1, 2);
    g->addWidget(FK_CentroCusto, 0, 2, 1, 2);
    g->addWidget(pnlVidaApropriacao, 1, 0, 1, 2);
    g->addWidget(pnlVideCentroCusto, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Datas Emissão / Entrada das parcelas"), tsGeral), 2, 0, 1, 2);
    Poe(g, tsGeral, QStringLiteral("Emissão"), dtEmissao, 3, 0);
    Poe(g, tsGeral, QStringLiteral("Entrada"), dtEntrada, 3, 1);
    g->setRowStretch(5, 1);
    FK_ApropFinan->BeforeSearch = [this](QObject*) {
        FK_ApropFinan->SetLocateWhere(QStringLiteral("TIPO = 'D' AND ATIVO = '1'"));
    };
    FK_CentroCusto->BeforeSearch = [this](QObject*) {
        FK_CentroCusto->SetLocateWhere(
            QStringLiteral("FK_EMPRESAS = %1 AND PK_APROPFINAN = %2")
                .arg(mancpagauto::EmpresaSessao())
                .arg(fraRateio->qApropRateio->Active() && !fraRateio->qApropRateio->IsEmpty()
                         ? fraRateio->qApropRateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt()
                         : 0));
    };
    FK_ApropFinan->OnExit = [this](QWidget*) { AjustaRateioUnico(); };

    auto* a = Grade(tsAcrescimos);
    TipoJurosApartir = Combo(dsCPagAuto, tsAcrescimos, "TipoJurosApartir", {U("DIÁRIO"), QStringLiteral("MENSAL")},
                             {QStringLiteral("D"), QStringLiteral("M")}, "TIPOJUROSAPARTIR");
    QtdeDiasJurosApartir = Edit(dsCPagAuto, tsAcrescimos, "QtdeDiasJurosApartir",
                                QStringLiteral("Qtde. Dias Juros a partir"), "QTDEDIASJUROSAPARTIR");
    PercJurosApartir = Edit(dsCPagAuto, tsAcrescimos, "PercJurosApartir", QStringLiteral("% Juros"),
                            "PERCJUROSAPARTIR");
    ValorMultaApartir = Edit(dsCPagAuto, tsAcrescimos, "ValorMultaApartir", QStringLiteral("Valor Multa a partir"),
                             "VALORMULTAAPARTIR");
    QtdeDiasMultaApartir = Edit(dsCPagAuto, tsAcrescimos, "QtdeDiasMultaApartir",
                                QStringLiteral("Qtde. Dias Multa a partir"), "QTDEDIASMULTAAPARTIR");
    edtPercMulta = new QLineEdit(QStringLiteral("0.00"), tsAcrescimos);
    edtPercMulta->setObjectName(QStringLiteral("edtPercMulta"));
    FK_ContaCorrente = Localiza(dsCPagAuto, tsAcrescimos, "FK_ContaCorrente", QStringLiteral("Conta Corrente"),
                                "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta;PK_Bancos", "FK_CONTACORRENTE");
    Poe(a, tsAcrescimos, QStringLiteral("Tipo de Juros"), TipoJurosApartir, 0, 0);
    a->addWidget(QtdeDiasJurosApartir, 1, 1);
    a->addWidget(PercJurosApartir, 1, 2);
    a->addWidget(ValorMultaApartir, 2, 0);
    a->addWidget(QtdeDiasMultaApartir, 2, 1);
    Poe(a, tsAcrescimos, QStringLiteral("% Multa"), edtPercMulta, 2, 2);
    a->addWidget(FK_ContaCorrente, 4, 0, 1, 3);
    a->setRowStretch(5, 1);
    FK_ContaCorrente->BeforeSearch = [this](QObject*) {
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = %1").arg(mancpagauto::EmpresaSessao()));
    };
    PercJurosApartir->OnExit = [this](QWidget*) {
        if (!EmEdicao())
            return;
        const TKxDecimal perc = ValorDoCampo("PERCJUROSAPARTIR");
        if (perc > TKxDecimal::FromInt(100)) {
            Mensagem(U("Percentual de juros não pode ultrapassar a 100% !"), 0);
        } else if (perc.Sign() > 0 && qCPagAuto->FieldByName(QStringLiteral("QTDEDIASJUROSAPARTIR"))->AsInteger() <= 0) {
            qCPagAuto->FieldByName(QStringLiteral("QTDEDIASJUROSAPARTIR"))->SetAsInteger(1);
        }
        ValidaDados(QStringLiteral("PERCJUROSAPARTIR"));
    };
    ValorMultaApartir->OnExit = [this](QWidget*) { edtPercMulta->setText(PercentualMulta()); };
    connect(edtPercMulta, &QLineEdit::editingFinished, this, [this] {
        Protegido([this] {
            if (!EmEdicao())
                return;
            TKxDecimal perc;
            if (!TKxDecimal::TryParse(edtPercMulta->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')),
                                      &perc)) {
                Mensagem(U("Informe um valor válido como percentual de multa !"), 0);
                return;
            }
            if (perc > TKxDecimal::FromInt(100)) {
                Mensagem(U("Percentual de multa não pode ultrapassar a 100% !"), 0);
                return;
            }
            if (perc.Sign() > 0) {
                const TKxDecimal valor = ValorMultaPorPercentual();
                qCPagAuto->FieldByName(QStringLiteral("VALORMULTAAPARTIR"))->SetAsBCD(valor);
                TKxField* dias = qCPagAuto->FieldByName(QStringLiteral("QTDEDIASMULTAAPARTIR"));
                if (valor.Sign() == 0)
                    dias->SetAsInteger(0);
                else if (dias->AsInteger() < 1)
                    dias->SetAsInteger(1);
            }
        });
    });

    auto* p = Grade(tsPagtoEletronico);
    ValorMoraApartir = Edit(dsCPagAuto, tsPagtoEletronico, "ValorMoraApartir", U("Valor Mora Diária"),
                            "VALORMORAAPARTIR");
    QtdeDiasMoraApartir = Edit(dsCPagAuto, tsPagtoEletronico, "QtdeDiasMoraApartir",
                               QStringLiteral("Qtde. Dias Mora a partir"), "QTDEDIASMORAAPARTIR");
    DiasProtesto = Edit(dsCPagAuto, tsPagtoEletronico, "DiasProtesto", QStringLiteral("Qtde. de Dias p/ Protesto"),
                        "DIASPROTESTO");
    p->addWidget(ValorMoraApartir, 0, 0);
    p->addWidget(QtdeDiasMoraApartir, 0, 1);
    p->addWidget(DiasProtesto, 0, 2);
    p->setRowStretch(1, 1);
    ValorMoraApartir->OnExit = [this](QWidget*) {
        if (!EmEdicao())
            return;
        if (ValorDoCampo("VALORMORAAPARTIR").Sign() > 0
            && qCPagAuto->FieldByName(QStringLiteral("QTDEDIASMORAAPARTIR"))->AsInteger() <= 0)
            qCPagAuto->FieldByName(QStringLiteral("QTDEDIASMORAAPARTIR"))->SetAsInteger(1);
        ValidaDados(QStringLiteral("VALORMORAAPARTIR"));
    };

    btnGerarDespesas = new QPushButton(QStringLiteral("Gerar Despesas"), KxPagDados);
    btnGerarDespesas->setObjectName(QStringLiteral("btnGerarDespesas"));
    btnGerarDespesas->setToolTip(QStringLiteral("gerar despesas ..."));
    btnCancelarDespesas = new QPushButton(QStringLiteral("Consulta Despesas Geradas"), KxPagDados);
    btnCancelarDespesas->setObjectName(QStringLiteral("btnCancelarDespesas"));
    btnCancelarDespesas->setToolTip(QStringLiteral("consulta despesas geradas"));
    // The consultation belongs to the receivables; until it is there the button waits.
    btnCancelarDespesas->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TmanConsDespRecFixas")));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnGerarDespesas);
    botoes->addWidget(btnCancelarDespesas);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlEdit);
        layout->addWidget(KxPageControl2, 1);
        layout->addLayout(botoes);
    }
    connect(KxPageControl2, &QTabWidget::currentChanged, this, [this] {
        Protegido([this] {
            if (KxPageControl2->currentWidget() == tsGeral) {
                MostraPaineisRateio();
            } else if (KxPageControl2->currentWidget() == tsRateio) {
                fraRateio->SetPkTitulo(Chave());
                fraRateio->ValorTitulo = ValorDoCampo("VALORPARCELA");
            }
        });
    });
}

void TmanCPagAuto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCPagAuto);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    KxPageControl2->setCurrentIndex(0);
    HabilitaEdicao(false);
}

void TmanCPagAuto::FormShow()
{
    TFormPadraoSql::FormShow();
    mancpagauto::Protegido([this] { ReSelectGrade(); });
}

void TmanCPagAuto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar() || !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    qCPagAuto->Close();
    TFormPadraoSql::closeEvent(event);
}

bool TmanCPagAuto::EmEdicao() const
{
    return qCPagAuto->Active() && (qCPagAuto->State() == dsInsert || qCPagAuto->State() == dsEdit);
}

qint64 TmanCPagAuto::Chave() const
{
    return qCPagAuto->Active() && !qCPagAuto->IsEmpty()
               ? qCPagAuto->FieldByName(QStringLiteral("PK_CPAGAUTO"))->AsLargeInt()
               : 0;
}

TKxDecimal TmanCPagAuto::ValorDoCampo(const char* campo) const
{
    return fincampos::Valor(qCPagAuto, campo, TKxDecimal(0, 4));
}

void TmanCPagAuto::ReSelectGrade()
{
    // The company key is the session's, a number.
    LookUpForm1->SetSQL(
        {QStringLiteral("  Select PK_CPagAuto as \"ID\", NumDocto as \"Número Docto\", CPagAuto.Descricao as "
                        "\"Descrição\", DiaVencto as \"Dia Vencto\", QtdeParcelas as \"Qtde Parcelas\", "
                        "ValorParcela as \"Valor Parcela\", FK_CliFor as \"Cód Fornecedor\", clifor.Nome as "
                        "\"Nome Cliente/Fornecedor\", DtCadastro as \"Data Cadastro\", MesAnoInicial"),
         QStringLiteral("From finCPagAuto CPagAuto, AllCliFor clifor  Where (CPagAuto.FK_CliFor = clifor.PK_CliFor) "
                        "and CPagAuto.FK_Empresas = %1  and FK_Situacao <> 3 Order By PK_CPagAuto ")
             .arg(mancpagauto::EmpresaSessao())});
    LookUpForm1->Execute();
}

void TmanCPagAuto::HabilitaEdicao(bool ligado)
{
    pnlEdit->setEnabled(ligado);
    tsGeral->setEnabled(ligado);
    tsAcrescimos->setEnabled(ligado);
    tsPagtoEletronico->setEnabled(ligado);
    // Titles come from the stored template: not while it is being changed.
    btnGerarDespesas->setEnabled(!ligado && Chave() > 0);
    if (ligado && qCPagAuto->State() == dsInsert)
        KxPageControl2->setCurrentWidget(tsGeral);
    if (ligado && EmEdicao())
        NUMDOCTO->setFocus();
}

void TmanCPagAuto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chaveGravada = 0;
        qCPagAuto->Close();
        return;
    }
    QString chave = m_chaveGravada > 0 ? QString::number(m_chaveGravada)
                                       : LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
    qCPagAuto->Close();
    qCPagAuto->SetParamByName(QStringLiteral("PK_CPAGAUTO"), chave.isEmpty() ? QStringLiteral("-1") : chave);
    qCPagAuto->Open();
    ConfiguraRateio();
    MostraPaineisRateio();
    edtPercMulta->setText(PercentualMulta());
    AtualizaMesAnoFinal();
    if (qCPagAuto->State() != dsBrowse)
        qCPagAuto->Cancel();
    MostraTipoDespesa();
    btnGerarDespesas->setEnabled(Chave() > 0);
    HabilitaEdicao(false);
}

bool TmanCPagAuto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanCPagAuto::ConfiguraRateio()
{
    fraRateio->TabelaRateio = QStringLiteral("FinCPagAutoApropRateio");
    fraRateio->CampoFK = QStringLiteral("FK_CPagAuto");
    fraRateio->TabelaTitulo = QStringLiteral("FinCPagAuto");
    fraRateio->CampoPK = QStringLiteral("PK_CPagAuto");
    fraRateio->TipoMovto.clear();  // the template's rows have no kind column
    fraRateio->TipoApropriacao = QStringLiteral("D");
    fraRateio->SetPkTitulo(Chave());
    fraRateio->ValorTitulo = ValorDoCampo("VALORPARCELA");
    fraRateio->CarregaRateio();
}

void TmanCPagAuto::MostraPaineisRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool varias = linhas->Active() && linhas->RecordCount() >= 2;
    FK_ApropFinan->setVisible(!varias);
    FK_ApropFinan->setEnabled(!varias);
    FK_CentroCusto->setVisible(!varias);
    FK_CentroCusto->setEnabled(!varias);
    pnlVidaApropriacao->setVisible(varias);
    pnlVideCentroCusto->setVisible(varias);
}

// The single row edited on "Geral" is the row the generation copies.
void TmanCPagAuto::LinhaDeRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active())
        return;
    if (linhas->IsEmpty())
        linhas->Append();
    else if (linhas->State() == dsBrowse)
        linhas->Edit();
}

void TmanCPagAuto::AjustaRateioUnico()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->RecordCount() > 1)
        return;
    if (linhas->State() != dsInsert && linhas->State() != dsEdit)
        return;
    if (Chave() > 0)
        linhas->FieldByName(QStringLiteral("FK_CPAGAUTO"))->SetAsLargeInt(Chave());
    linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ValorDoCampo("VALORPARCELA"));
    linhas->Post();
}

void TmanCPagAuto::ValidaRateio()
{
    using namespace mancpagauto;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const auto recusa = [](const QString& texto) {
        Mensagem(texto, 0);
        throw EKxAbort();
    };
    if (!linhas->Active() || linhas->IsEmpty())
        recusa(U("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
    if (fincampos::Inteiro(linhas, "FK_APROPFINAN") <= 0)
        recusa(U("Obrigatório informar o Código de Apropriação para o Rateio !"));
    if (TfinPreferencia::ExigeCentroCusto() && fincampos::Inteiro(linhas, "FK_CENTROCUSTO") <= 0)
        recusa(U("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
    if (linhas->RecordCount() <= 1 && (linhas->State() == dsInsert || linhas->State() == dsEdit)) {
        AjustaRateioUnico();
        return;
    }
    const TKxDecimal valor = ValorDoCampo("VALORPARCELA");
    fraRateio->ValorTitulo = valor;
    fraRateio->AgrupaRateio();
    const TKxDecimal total = fraRateio->AtualizaTotais(valor);
    const TKxDecimal diferenca = (valor - total).Rescaled(2);
    if (diferenca.Sign() > 0)
        recusa(U("\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: ")
               + FormatByMask(QStringLiteral("###,###,##0.00"), diferenca.ToDouble()));
    if (diferenca.Sign() < 0)
        recusa(TRateioTitulo::MensagemExcedido(total, valor));
    AjustaRateioUnico();
}

void TmanCPagAuto::ValidaDados(const QString& campo)
{
    // CheckField answers whether the field failed, ValidateRecord whether the
    // row is valid. The lines are told without their field tags and the
    // failing field comes into view.
    const bool ok = campo.isEmpty() ? m_modelo->ValidateRecord() : !m_modelo->CheckField(campo);
    if (!ok && m_modelo->HasErrors() && !CheckErrorList(m_modelo->Errors(), this, dsCPagAuto))
        throw EKxAbort();
}

void TmanCPagAuto::AtualizaMesAnoFinal()
{
    if (!qCPagAuto->Active() || qCPagAuto->IsEmpty())
        return;
    const int qtde = qCPagAuto->FieldByName(QStringLiteral("QTDEPARCELAS"))->AsInteger();
    if (qtde <= 0)
        return;
    TKxField* mesAno = qCPagAuto->FieldByName(QStringLiteral("MESANOINICIAL"));
    if (mesAno->AsString().trimmed().isEmpty() || mesAno->AsString().trimmed() == QLatin1String("0")) {
        if (qCPagAuto->State() == dsBrowse)
            qCPagAuto->Edit();
        mesAno->SetAsString(QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
    }
    const QDate base = m_modelo->DataInicial(mesAno->AsString());
    if (!base.isValid())
        return;
    const QDate final = TfinCPagAuto::DataParcela(
        qtde, qCPagAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->AsString(), base);
    edtMesAnoFinal->setText(final.toString(QStringLiteral("MM/yyyy")));
}

void TmanCPagAuto::QtdeParcelasExit(bool soPassou)
{
    if (!EmEdicao())
        return;
    if (!soPassou)
        ValidaDados(QStringLiteral("QTDEPARCELAS"));
    AtualizaMesAnoFinal();
    const int qtde = qCPagAuto->FieldByName(QStringLiteral("QTDEPARCELAS"))->AsInteger();
    TKxField* valor = qCPagAuto->FieldByName(QStringLiteral("VALORPARCELA"));
    if (qtde == TfinCPagAuto::ParcelasIndividual)
        valor->SetAsBCD(TfinCPagAuto::ValorIndividual());
    else if (qtde > 0)
        valor->SetAsBCD(ValorDoCampo("VALORTOTAL").Dividido(TKxDecimal::FromInt(qtde), 4));
    fraRateio->ValorTitulo = ValorDoCampo("VALORPARCELA");
}

QString TmanCPagAuto::PercentualMulta()
{
    const TKxDecimal valor = ValorDoCampo("VALORPARCELA");
    const TKxDecimal multa = ValorDoCampo("VALORMULTAAPARTIR");
    if (valor.Sign() <= 0 || multa.Sign() <= 0)
        return QStringLiteral("0.00");
    const TKxDecimal perc = (multa * TKxDecimal::FromInt(100)).Dividido(valor, 2);
    if (perc > TKxDecimal::FromInt(100)) {
        Mensagem(mancpagauto::U("Percentual de multa não pode ultrapassar a 100% !"), 0);
        if (ValorMultaApartir->isVisible())
            ValorMultaApartir->setFocus();
        return QStringLiteral("0.00");
    }
    return FormatByMask(QStringLiteral("###,###,##0.00"), perc.ToDouble());
}

TKxDecimal TmanCPagAuto::ValorMultaPorPercentual()
{
    if (edtPercMulta->text().trimmed().isEmpty())
        edtPercMulta->setText(QStringLiteral("0"));
    TKxDecimal perc;
    if (!TKxDecimal::TryParse(edtPercMulta->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &perc))
        throw EKxError(mancpagauto::U("-Erro no campo \"Percentual da Multa\" !\r\nInforme um valor para o percentual !"));
    const TKxDecimal valor = ValorDoCampo("VALORPARCELA");
    if (valor.Sign() <= 0)
        return TKxDecimal(0, 4);
    return (valor * perc).Dividido(TKxDecimal::FromInt(100), 4);
}

void TmanCPagAuto::TipoDespesaClick()
{
    if (TipoDespesa->currentIndex() == 1) {
        m_filtroFornecedor = QStringLiteral("RECEITADESPESA = 'D'");
        FK_CliFor->SetCaption(QStringLiteral("Despesa"));
    } else {
        m_filtroFornecedor = QStringLiteral("Fornecedor = '1'");
        FK_CliFor->SetCaption(QStringLiteral("Fornecedor"));
    }
}

void TmanCPagAuto::MostraTipoDespesa()
{
    const auto linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
        {{QStringLiteral("K"), qCPagAuto->Active() && !qCPagAuto->IsEmpty()
                                   ? qCPagAuto->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt()
                                   : 0}});
    const bool despesa = !linhas.isEmpty() && linhas[0][0].toString().trimmed() == QLatin1String("D");
    TipoDespesa->setCurrentIndex(despesa ? 1 : 0);
    FK_CliFor->SetCaption(despesa ? QStringLiteral("Despesa") : QStringLiteral("Fornecedor"));
}

void TmanCPagAuto::GravaRateio(qint64 chave)
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active())
        return;
    if (linhas->State() == dsInsert || linhas->State() == dsEdit)
        linhas->Post();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        TKxField* link = linhas->FieldByName(QStringLiteral("FK_CPAGAUTO"));
        if (link->AsLargeInt() != chave) {
            linhas->Edit();
            link->SetAsLargeInt(chave);
            linhas->Post();
        }
    }
    linhas->ApplyChanges();
}

void TmanCPagAuto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mancpagauto;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = false;  // the template goes with its titles below, in one transaction
        const qint64 chave = Chave();
        if (chave <= 0 || !TfinCPagAuto::PodeExcluir(chave)) {
            Mensagem(U("Processo não permitido! Existe(m) Título(s) que não se encontram em \"Aberto\" !\r\n"
                       "Selecione a opção \"Consulta Despesas Geradas\" para exclusão de títulos autorizados."),
                     0);
            return;
        }
        if (Pergunta(U("Confirma \"exclusão\" deste registro ?")) != IDYES)
            return;
        TCPagAutoHandle::ExcluiModelo(chave);
        Mensagem(U("Exclusão Realizada !"), 0);
        m_chaveGravada = 0;
        qCPagAuto->Close();
        KxPageControl->setCurrentWidget(KxPagPesquisa);
        Protegido([this] { ReSelectGrade(); });
    } else if (operation == kxNavGravar) {
        try {
            KxPageControl2->setCurrentWidget(tsGeral);
            TKxDataSet* linhas = fraRateio->qApropRateio;
            if ((linhas->State() == dsInsert || linhas->State() == dsEdit)
                && fincampos::Inteiro(linhas, "FK_APROPFINAN") <= 0)
                linhas->Cancel();
            ValidaRateio();
            ValidaDados();
            HabilitaEdicao(false);
        } catch (const EKxAbort&) {
            trap = false;
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
        }
    }
    MostraPaineisRateio();
}

void TmanCPagAuto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* conexao = qCPagAuto->Connection() ? qCPagAuto->Connection() : TKxConnection::GetDefault();
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar: {
        HabilitaEdicao(true);
        if (qCPagAuto->FieldByName(QStringLiteral("AJUSTEPREVVENCTO"))->AsString().trimmed().isEmpty())
            qCPagAuto->FieldByName(QStringLiteral("AJUSTEPREVVENCTO"))->SetAsString(QStringLiteral("P"));
        if (qCPagAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->AsString().trimmed().isEmpty())
            qCPagAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->SetAsString(QStringLiteral("M"));
        if (qCPagAuto->State() == dsInsert) {
            edtMesAnoFinal->clear();
            ConfiguraRateio();
            MostraPaineisRateio();
            qCPagAuto->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(TfinCPagAuto::TipoDocModelo);
            m_modelo->ValoresPadrao();
            btnGerarDespesas->setEnabled(false);
        }
        m_preferencia->CarregaPreferencia(QStringLiteral("CP"));
        edtPercMulta->setText(PercentualMulta());
        if (m_preferencia->ApropFinanPadrao() > 0 && fraRateio->qApropRateio->Active()
            && fincampos::Inteiro(fraRateio->qApropRateio, "FK_APROPFINAN") <= 0) {
            LinhaDeRateio();
            fraRateio->qApropRateio->FieldByName(QStringLiteral("FK_APROPFINAN"))
                ->SetAsLargeInt(m_preferencia->ApropFinanPadrao());
        }
        break;
    }
    case kxNavGravar:
        if (erroTrans) {
            MensagemErroGravar();
            HabilitaEdicao(true);
            break;
        }
        if (!titulotelas::ConcluiGravacao(conexao, [this] {
                m_chaveGravada = Chave();
                GravaRateio(m_chaveGravada);
            }))
            break;
        btnGerarDespesas->setEnabled(true);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        fraRateio->CarregaRateio();
        break;
    default:
        break;
    }
    MostraPaineisRateio();
}

void TmanCPagAuto::btnGerarDespesasClick()
{
    using namespace mancpagauto;
    const qint64 chave = Chave();
    if (chave <= 0)
        return;
    if (EmEdicao()) {
        Mensagem(U("Grave a despesa fixa antes de gerar as despesas !"), 0);
        return;
    }
    ValidaRateio();
    ValidaDados();
    const int qtde = qCPagAuto->FieldByName(QStringLiteral("QTDEPARCELAS"))->AsInteger();
    const bool individual = qtde == TfinCPagAuto::ParcelasIndividual;
    TCPagAutoHandle::TGeracao geracao;
    geracao.Modelo = chave;
    if (individual) {
        QString resposta;
        if (!PedeTexto(this, QStringLiteral("Criação de Parcelas vinculadas"),
                       QStringLiteral("Informe o VALOR da parcela a ser gerada"), QStringLiteral("0"), &resposta))
            resposta = QStringLiteral("0");
        geracao.Valor = TCPagAutoHandle::LeValor(resposta);
        if (geracao.Valor.Sign() <= 0) {
            Mensagem(U("VALOR de parcela inválida !"), 0);
            return;
        }
    }
    geracao.EmissaoIgualVencimento =
        Pergunta(U("Gera Título com \"Data Emissão = Data Vencimento\" ?")) == IDYES;
    geracao.Emissao = dtEmissao->date();
    geracao.Entrada = dtEntrada->date();
    geracao.ReferenciaMesAnterior =
        Pergunta(U("Gera Título com \"Mês/Ano Referência = Mês/Ano Anterior a Data Emissão\" ?")) == IDYES;
    QString resposta;
    const QString pergunta = QStringLiteral("Informe o número da parcela ")
                             + (individual ? QStringLiteral(" \"individual\" ") : QStringLiteral("\"a partir\""));
    if (!PedeTexto(this, QStringLiteral("Criação de Parcelas Fixas"), pergunta, QStringLiteral("1"), &resposta))
        resposta = QStringLiteral("1");
    geracao.PrimeiraParcela = TCPagAutoHandle::LePrimeiraParcela(resposta);
    if (geracao.PrimeiraParcela == 0)
        return;
    const int ultima = TCPagAutoHandle::UltimaParcela(qtde, geracao.PrimeiraParcela);
    if (Pergunta(TCPagAutoHandle::MensagemConfirmacao(individual, geracao.PrimeiraParcela, ultima)) != IDYES)
        return;
    int geradas = 0;
    try {
        geradas = TCPagAutoHandle::Gera(geracao);
    } catch (const EKxError& erro) {
        // Refusals speak for themselves; anything else is a failure of the run.
        if (erro.Message().startsWith(QLatin1Char('-')))
            throw;
        throw EKxError(U("Erro na geração de despesas fixas !\r\n>> ") + erro.Message());
    }
    Mensagem(TCPagAutoHandle::MensagemResultado(geradas, TCPagAutoHandle::LarguraParcela(qtde)), 0);
}

void TmanCPagAuto::btnCancelarDespesasClick()
{
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TmanConsDespRecFixas"));
    if (!entrada || Chave() <= 0)
        return;
    std::unique_ptr<QWidget> tela(entrada->Create(this));
    tela->setProperty("PkDespRec", Chave());
    tela->setProperty("TabelaTitulo", QStringLiteral("FinCPag"));
    tela->setProperty("CampoChave", QStringLiteral("PK_CPag"));
    tela->setProperty("Tipo", QStringLiteral("D"));
    QMetaObject::invokeMethod(tela.get(), "Executa");
}

void TmanCPagAuto::btReprocessarClick()
{
    using namespace mancpagauto;
    QString resposta;
    if (!PedeTexto(this, QStringLiteral("Ano Inicial"), QStringLiteral("Processar todos os registros"),
                   edtMesAnoFinal->text().mid(3, 4), &resposta))
        return;
    bool ok = false;
    const int ano = resposta.toInt(&ok);
    if (resposta.size() != 4 || !ok) {
        Mensagem(U("Valor digitado inválido!"), 0);
        return;
    }
    if (Pergunta(U("PROCESSO IRREVERSÍVEL!\n\rConfirma novo Ano inicial: [") + resposta
                 + QStringLiteral("] para toda a tela?"))
        != IDYES)
        return;
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    QList<qint64> modelos;
    for (const auto& linha :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT PK_CPAGAUTO FROM FINCPAGAUTO WHERE FK_EMPRESAS = :EMPRESA "
                                      "AND FK_SITUACAO <> 3 ORDER BY PK_CPAGAUTO"),
                       {{QStringLiteral("EMPRESA"), mancpagauto::EmpresaSessao()}}))
        modelos << linha[0].toLongLong();
    TCPagAutoHandle::AlteraAnoInicial(modelos, ano);
    ReSelectGrade();
}

#include "frmrenegociacaocrecnnf.h"

#include "fincrec.h"
#include "renegociacaocrechandle.h"

#include "fincalcjuros.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmrenegociacaocrec {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace frmrenegociacaocrec

TFrmRenegociacaoCRecNNF::TFrmRenegociacaoCRecNNF(QWidget* parent)
    : TFrmRenegociacaoTitulo(parent)
{
    using namespace frmrenegociacaocrec;
    setObjectName(QStringLiteral("FrmRenegociacaoCRecNNF"));
    setWindowTitle(U("Renegociação de Títulos a Receber"));
    resize(720, 520);

    m_cdsCliente = new TKxDataSet(this);
    TKxFieldDef def;
    def.Name = QStringLiteral("Fk_Clifor");
    def.DataType = ftInteger;
    m_cdsCliente->FieldDefs().append(def);
    m_cdsCliente->CreateDataSet();
    m_cdsCliente->Append();
    m_dsCliente = new TKxDataSource(this);
    m_dsCliente->SetDataSet(m_cdsCliente);

    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(U("Serão demonstrados títulos diferente de BAIXADO TOTAL, RENEGOCIADO.\n"
                      "Comissões serão vinculadas à última parcela renegociada."));
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    edtCliente = new TKxLocateCode(tsBegin);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->SetCaption(QStringLiteral("Cliente"));
    edtCliente->LocateTable = QStringLiteral("AllCliFor");
    edtCliente->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    edtCliente->SetLocateSearchFields(QStringLiteral("Nome"));
    edtCliente->SetDataSource(m_dsCliente);
    edtCliente->SetDataField(QStringLiteral("Fk_Clifor"));
    auto* vencimento = new QGroupBox(QStringLiteral("Vencimento"), tsBegin);
    auto* linhaVenc = new QHBoxLayout(vencimento);
    dtInicio = new QDateEdit(vencimento);
    dtFim = new QDateEdit(vencimento);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), vencimento);
    linhaVenc->addWidget(dtInicio);
    linhaVenc->addWidget(dtFim);
    linhaVenc->addWidget(btnBuscar);
    dbgTitulos = new TKxDbGrid(tsBegin);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    m_dsTitulos = new TKxDataSource(this);
    auto* botoes = new QHBoxLayout;
    btnTodos = new QPushButton(QStringLiteral("Todas"), tsBegin);
    btnNenhum = new QPushButton(QStringLiteral("Nenhuma"), tsBegin);
    botoes->addWidget(btnTodos);
    botoes->addWidget(btnNenhum);
    botoes->addStretch(1);
    filtros->addWidget(edtCliente);
    filtros->addWidget(vencimento);
    filtros->addWidget(dbgTitulos, 1);
    filtros->addLayout(botoes);

    tsRenegociacao = new QWidget;
    auto* reneg = new QGridLayout(tsRenegociacao);
    edtPercJuros = Campo(tsRenegociacao, reneg, QStringLiteral("Juros %"), 0, 0);
    cbTipoJuros = new QComboBox(tsRenegociacao);
    cbTipoJuros->addItems({U("DIÁRIO"), QStringLiteral("MENSAL")});
    reneg->addWidget(new QLabel(QStringLiteral("Tipo"), tsRenegociacao), 0, 1);
    reneg->addWidget(cbTipoJuros, 1, 1);
    dtJurosAPartir = new QDateEdit(tsRenegociacao);
    reneg->addWidget(new QLabel(QStringLiteral("Data Juros a Partir"), tsRenegociacao), 0, 2);
    reneg->addWidget(dtJurosAPartir, 1, 2);
    rbDataCorrente = new QRadioButton(QStringLiteral("Data Corrente"), tsRenegociacao);
    rbProximoVencimento = new QRadioButton(U("Próximo Vencimento"), tsRenegociacao);
    rbDataCorrente->setChecked(true);
    reneg->addWidget(rbDataCorrente, 1, 3);
    reneg->addWidget(rbProximoVencimento, 2, 3);
    edtPercMulta = Campo(tsRenegociacao, reneg, QStringLiteral("Multa %"), 3, 0);
    edtValorMulta = Campo(tsRenegociacao, reneg, QStringLiteral("Valor"), 3, 1);
    dtMultaAPartir = new QDateEdit(tsRenegociacao);
    reneg->addWidget(new QLabel(QStringLiteral("Data Multa a Partir"), tsRenegociacao), 3, 2);
    reneg->addWidget(dtMultaAPartir, 4, 2);
    edtTotalDevido = Campo(tsRenegociacao, reneg, QStringLiteral("Total Devido"), 5, 0);
    edtTotalDevido->setReadOnly(true);
    edtTotalCorrigido = Campo(tsRenegociacao, reneg, QStringLiteral("Total Corrigido"), 5, 1);
    edtTotalCorrigido->setReadOnly(true);
    edtTotalRenegociado = Campo(tsRenegociacao, reneg, QStringLiteral("Total Renegociado"), 5, 2);
    sbReCalc = new QPushButton(QStringLiteral("Recalcular"), tsRenegociacao);
    reneg->addWidget(sbReCalc, 6, 3);
    edtQuantidade = Campo(tsRenegociacao, reneg, QStringLiteral("Quantidade"), 7, 0);
    edtMesInicial = Campo(tsRenegociacao, reneg, U("Mês Inicial"), 7, 1);
    edtDiaVencimento = Campo(tsRenegociacao, reneg, QStringLiteral("Dia de Vencimento"), 7, 2);
    edtDespesaFinanceira = Campo(tsRenegociacao, reneg, QStringLiteral("Despesa Financeira"), 9, 0);
    reneg->setRowStretch(11, 1);
    Pages->addTab(tsRenegociacao, U("Renegociação"));

    CriaParcelas()->addWidget(dbgParcelas);
    Pages->addTab(tsParcelas, QStringLiteral("Parcelas"));

    CriaObservacaoEProcesso();

    connect(btnBuscar, &QPushButton::clicked, this, [this] { Protegido([this] { btn1Click(); }); });
    connect(btnTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { Protegido([this] { btnNenhumClick(); }); });
    connect(sbReCalc, &QPushButton::clicked, this, [this] { Protegido([this] { sbReCalcClick(); }); });
    ConectaEncargos();
    dbgTitulos->OnAfterSelect = [this](TKxDbGrid* grade) {
        if (m_titulos && m_titulos->Active() && !m_titulos->IsEmpty())
            Seleciona(m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt(), grade->GetRowSelected());
    };
}

TFrmRenegociacaoCRecNNF::~TFrmRenegociacaoCRecNNF()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

void TFrmRenegociacaoCRecNNF::SetCliente(qint64 cliente)
{
    m_cliente = cliente;
    m_cdsCliente->FieldByName(QStringLiteral("Fk_Clifor"))->SetAsLargeInt(cliente);
}

qint64 TFrmRenegociacaoCRecNNF::Cliente() const
{
    TKxField* f = m_cdsCliente->FieldByName(QStringLiteral("Fk_Clifor"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TFrmRenegociacaoCRecNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicio->setDate(QDate::currentDate().addMonths(-3));
    dtFim->setDate(QDate::currentDate());
    dtJurosAPartir->setDate(hoje);
    dtMultaAPartir->setDate(hoje);
    m_ativo = true;
    edtCliente->setFocus();
}

void TFrmRenegociacaoCRecNNF::btn1Click()
{
    using namespace frmrenegociacaocrec;
    if (Cliente() <= 0) {
        Mensagem(QStringLiteral("Obrigatório informar o cliente"));
        edtCliente->setFocus();
        return;
    }
    m_titulos = TRenegociacaoCRecHandle::SqlTitulos(Cliente(), dtInicio->date(), dtFim->date());
    m_selecionados.clear();
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbgTitulos->SetDataSource(m_dsTitulos);
}

void TFrmRenegociacaoCRecNNF::Seleciona(qint64 titulo, bool selecionado)
{
    if (selecionado)
        m_selecionados.insert(titulo);
    else
        m_selecionados.remove(titulo);
}

void TFrmRenegociacaoCRecNNF::btnTodosClick()
{
    if (!m_titulos || !m_titulos->Active() || m_titulos->IsEmpty())
        return;
    const TKxBookmark atual = m_titulos->GetBookmark();
    for (m_titulos->First(); !m_titulos->Eof(); m_titulos->Next())
        m_selecionados.insert(m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt());
    m_titulos->GotoBookmark(atual);
    dbgTitulos->SelectAllRows(true);
}

void TFrmRenegociacaoCRecNNF::btnNenhumClick()
{
    m_selecionados.clear();
    dbgTitulos->SelectAllRows(false);
}

void TFrmRenegociacaoCRecNNF::tsRenegociacaoShow()
{
    m_chaves.clear();
    m_modelo = 0;
    m_primeiroVencimento = QDate();
    if (m_titulos && m_titulos->Active() && !m_titulos->IsEmpty()) {
        const TKxBookmark atual = m_titulos->GetBookmark();
        m_titulos->First();
        if (!m_titulos->IsEmpty())
            m_modelo = m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        for (; !m_titulos->Eof(); m_titulos->Next()) {
            const qint64 chave = m_titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
            if (!m_selecionados.contains(chave))
                continue;
            m_chaves << QString::number(chave);
            if (!m_primeiroVencimento.isValid())
                m_primeiroVencimento = m_titulos->FieldByName(QStringLiteral("Data Vencimento"))->AsDate();
        }
        m_titulos->GotoBookmark(atual);
    }
    // What the client still owes: a title partly received counts for its balance only.
    const TKxDecimal total = TRenegociacaoCRecHandle::TotalDevido(m_chaves);
    edtTotalDevido->setText(Formata(total));
    edtTotalCorrigido->setText(Formata(total));
    edtDespesaFinanceira->setText(Formata(TKxDecimal(0, 2)));
    if (m_primeiroVencimento.isValid()) {
        dtJurosAPartir->setDate(m_primeiroVencimento);
        dtMultaAPartir->setDate(m_primeiroVencimento);
    }
    edtPercJuros->setText(QStringLiteral("0"));
    edtPercMulta->setText(QStringLiteral("0"));
    edtValorMulta->setText(QStringLiteral("0"));
    cbTipoJuros->setCurrentIndex(0);
}

void TFrmRenegociacaoCRecNNF::PercMultaExit()
{
    const TKxDecimal perc = LeValor(edtPercMulta->text());
    edtValorMulta->setText(Formata((perc * LeValor(edtTotalDevido->text())).Dividido(TKxDecimal::FromInt(100), 2)));
}

void TFrmRenegociacaoCRecNNF::ValorMultaExit()
{
    const TKxDecimal devido = LeValor(edtTotalDevido->text());
    const TKxDecimal valor = LeValor(edtValorMulta->text());
    edtPercMulta->setText(devido.Sign() > 0 ? Formata((valor * TKxDecimal::FromInt(100)).Dividido(devido, 2))
                                            : QStringLiteral("0"));
}

void TFrmRenegociacaoCRecNNF::rgAplicarJurosAteClick()
{
    using namespace frmrenegociacaocrec;
    ConfereAplicarJuros();
}

void TFrmRenegociacaoCRecNNF::sbReCalcClick()
{
    using namespace frmrenegociacaocrec;
    const QDate hoje = GetDefaultConnection()->DATE();
    QDate fim = hoje;
    if (rbProximoVencimento->isChecked())
        fim = TRenegociacaoCRecHandle::Vencimento(Inteiro(edtMesInicial), Inteiro(edtDiaVencimento), 0, hoje);
    const TKxDecimal devido = LeValor(edtTotalDevido->text());
    TKxDecimal juros(0, 2);
    const QDate inicio = dtJurosAPartir->date();
    if (inicio.isValid() && inicio <= fim) {
        TFinCalcJuros calculo;
        calculo.ValorPrincipal = devido;
        const TKxDecimal taxa = TFinCalcJuros::Percentual(LeValor(edtPercJuros->text()));
        if (cbTipoJuros->currentIndex() == 0)
            calculo.SetTaxaDiaria(taxa);
        else
            calculo.SetTaxaMensal(taxa);
        calculo.DtVencimento = inicio;
        calculo.SetDtPagamento(fim);
        juros = calculo.GetValorJuros();
    }
    ValorMultaExit();
    const TKxDecimal multa = dtMultaAPartir->date().isValid() && hoje >= dtMultaAPartir->date()
                                 ? LeValor(edtValorMulta->text())
                                 : TKxDecimal(0, 2);
    const TKxDecimal total = devido + juros + multa + LeValor(edtDespesaFinanceira->text());
    edtTotalCorrigido->setText(Formata(devido + juros + multa));
    edtTotalRenegociado->setText(Formata(total));
}

bool TFrmRenegociacaoCRecNNF::PodeAvancar(QWidget* nextPage)
{
    using namespace frmrenegociacaocrec;
    if (nextPage == tsRenegociacao && m_selecionados.isEmpty()) {
        // Without a title there is no due date to start from.
        Mensagem(U("Selecione ao menos um título"));
        return false;
    }
    if (nextPage == tsParcelas) {
        const TKxDecimal total = LeValor(edtTotalRenegociado->text());
        if (total.Sign() <= 0) {
            Mensagem(U("Informe o valor do Saldo a Receber \"Total Renegociado\" preen-\r\nchendo-o \"Manualmente\" ou, "
                       "clicando sobre o botão \"Calcular\"!"));
            return false;
        }
        if (!ConfereParametrosParcelas(m_primeiroVencimento))
            return false;
    }
    if (nextPage == tsProcesso) {
        if (!ConfirmaProcesso())
            return false;
        DesabilitaBotoes({bwAvancar});
    }
    return true;
}

void TFrmRenegociacaoCRecNNF::OutraPaginaExibida(QWidget* sheet)
{
    if (sheet == tsRenegociacao)
        tsRenegociacaoShow();
}

void TFrmRenegociacaoCRecNNF::tsParcelasShow()
{
    using namespace frmrenegociacaocrec;
    m_parcelas = TRenegociacaoCRecHandle::GeraParcelas(LeValor(edtTotalRenegociado->text()), Inteiro(edtQuantidade),
                                                       Inteiro(edtMesInicial), Inteiro(edtDiaVencimento),
                                                       GetDefaultConnection()->DATE());
    MostraParcelas(m_parcelas);
}

void TFrmRenegociacaoCRecNNF::tsProcessoShow()
{
    // What the user changed in the grid (dates, values) is what is written.
    QList<TParcelaRenegociacao> parcelas;
    for (cdsParcelas->First(); !cdsParcelas->Eof(); cdsParcelas->Next())
        parcelas << TParcelaRenegociacao{cdsParcelas->FieldByName(QStringLiteral("Titulo"))->AsString().trimmed(),
                                         cdsParcelas->FieldByName(QStringLiteral("DtVencto"))->AsDate(),
                                         cdsParcelas->FieldByName(QStringLiteral("Valor"))->AsBCD()};
    TEntidadeCustom::Ptr<TfinCRec> modelo = TEntidadeCustom::Create<TfinCRec>();
    if (!modelo->Load(m_modelo))
        throw EKxError(QString::fromUtf8("-Título modelo da renegociação não localizado!"));
    modelo->SetUsaInstrucaoCobranca(true);
    TRenegociacaoCRecHandle::Renegocia(parcelas, modelo.get(), m_chaves, mmoObsBaixa->toPlainText());
    lblProcesso->setText(QString::fromUtf8("Processo de Renegociação Concluído"));
}

#include "frmrenegociacaocpagnnf.h"

#include "fincpag.h"
#include "renegociacaocpaghandle.h"

#include "fincalcjuros.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "labeldbedit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmrenegociacaocpag {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Day `dia` of the month, or its last day when the month is shorter.
QDate DiaDoMes(int ano, int mes, int dia)
{
    const QDate primeiro(ano, mes, 1);
    return QDate(ano, mes, qMin(dia, primeiro.daysInMonth()));
}

QDate LeData(QLineEdit* edit)
{
    QString texto = edit->text();
    texto.remove(QLatin1Char('_'));
    if (texto.remove(QLatin1Char('/')).trimmed().isEmpty())
        return QDate();
    const QDate data = QDate::fromString(edit->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(edit->text().trimmed()));
    return data;
}

}  // namespace frmrenegociacaocpag

TFrmRenegociacaoCPagNNF::TFrmRenegociacaoCPagNNF(QWidget* parent)
    : TFrmRenegociacaoTitulo(parent)
{
    using namespace frmrenegociacaocpag;
    setObjectName(QStringLiteral("FrmRenegociacaoCPagNNF"));
    setWindowTitle(U("Renegociação de Títulos a Pagar"));
    resize(720, 520);

    // The first sheet is the renegotiation itself.
    tsRenegociacao = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), U("Renegociação"));
    Label2->setVisible(false);
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto data = [](QWidget* pai, QGridLayout* grid, const QString& caption, int l, int c, QDateEdit** picker) {
        auto* e = new QLineEdit(pai);
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        *picker = new QDateEdit(pai);
        (*picker)->setCalendarPopup(true);
        grid->addWidget(new QLabel(caption, pai), l, c);
        grid->addWidget(e, l + 1, c);
        grid->addWidget(*picker, l + 1, c + 1);
        return e;
    };

    auto* juros = new QGroupBox(QStringLiteral("Juros"), tsBegin);
    auto* gJuros = new QGridLayout(juros);
    edtPercJuros = Campo(juros, gJuros, QStringLiteral("%"), 0, 0);
    cbTipoJuros = new QComboBox(juros);
    cbTipoJuros->addItems({U("DIÁRIO"), QStringLiteral("MENSAL")});
    cbTipoJuros->setCurrentIndex(-1);
    gJuros->addWidget(new QLabel(QStringLiteral("Tipo"), juros), 0, 1);
    gJuros->addWidget(cbTipoJuros, 1, 1);
    edtJurosAPartir = data(juros, gJuros, QStringLiteral("Data Juros a Partir"), 0, 2, &dtpJurosAPartir);
    auto* aplicar = new QGroupBox(QStringLiteral("Aplicar Juros até"), juros);
    auto* gAplicar = new QVBoxLayout(aplicar);
    rbDataCorrente = new QRadioButton(QStringLiteral("Data Corrente"), aplicar);
    rbProximoVencimento = new QRadioButton(U("Próximo Vencimento"), aplicar);
    rbDataCorrente->setChecked(true);
    gAplicar->addWidget(rbDataCorrente);
    gAplicar->addWidget(rbProximoVencimento);
    gJuros->addWidget(aplicar, 0, 4, 2, 1);
    pagina->addWidget(juros);

    auto* multa = new QGroupBox(QStringLiteral("Multa"), tsBegin);
    auto* gMulta = new QGridLayout(multa);
    edtPercMulta = Campo(multa, gMulta, QStringLiteral("%"), 0, 0);
    edtValorMulta = Campo(multa, gMulta, QStringLiteral("Valor"), 0, 1);
    edtMultaAPartir = data(multa, gMulta, QStringLiteral("Data Multa a Partir"), 0, 2, &dtpMultaAPartir);
    pagina->addWidget(multa);

    auto* saldo = new QGroupBox(QStringLiteral("Saldo a Pagar"), tsBegin);
    auto* gSaldo = new QGridLayout(saldo);
    edtTotalDevido = Campo(saldo, gSaldo, QStringLiteral("Total Devido"), 0, 0);
    edtTotalDevido->setReadOnly(true);
    edtTotalCorrigido = Campo(saldo, gSaldo, QStringLiteral("Total Corrigido"), 0, 1);
    edtTotalCorrigido->setReadOnly(true);
    edtTotalRenegociado = Campo(saldo, gSaldo, QStringLiteral("Total Renegociado"), 0, 2);
    SpeedButton1 = new QPushButton(QStringLiteral("Recalcular"), saldo);
    gSaldo->addWidget(SpeedButton1, 1, 3);
    pagina->addWidget(saldo);

    auto* grupoParcelas = new QGroupBox(QStringLiteral("Parcelas"), tsBegin);
    auto* gParcelas = new QGridLayout(grupoParcelas);
    edtQuantidade = Campo(grupoParcelas, gParcelas, QStringLiteral("Quantidade"), 0, 0);
    edtMesInicial = Campo(grupoParcelas, gParcelas, U("Mês Inicial"), 0, 1);
    edtDiaVencimento = Campo(grupoParcelas, gParcelas, QStringLiteral("Dia de Vencimento"), 0, 2);
    pagina->addWidget(grupoParcelas);

    auto* despesa = new QGroupBox(QStringLiteral("Despesa Financeira"), tsBegin);
    auto* gDespesa = new QGridLayout(despesa);
    edtDespesaFinanceira = Campo(despesa, gDespesa, QStringLiteral("Valor"), 0, 0);
    pagina->addWidget(despesa);
    pagina->addStretch(1);

    QVBoxLayout* parcelas = CriaParcelas();
    parcelas->addWidget(dbgParcelas, 1);
    auto* atual = new QHBoxLayout;
    DtVencto = new TLabelDBEdit(tsParcelas);
    DtVencto->setObjectName(QStringLiteral("DtVencto"));
    DtVencto->SetCaption(QStringLiteral("Dt.Vencto."));
    DtVencto->SetDataSource(m_dsParcelas);
    DtVencto->SetDataField(QStringLiteral("DtVencto"));
    Valor = new TLabelDBEdit(tsParcelas);
    Valor->setObjectName(QStringLiteral("Valor"));
    Valor->SetCaption(QStringLiteral("Valor"));
    Valor->SetDataSource(m_dsParcelas);
    Valor->SetDataField(QStringLiteral("Valor"));
    atual->addWidget(DtVencto);
    atual->addWidget(Valor);
    atual->addStretch(1);
    parcelas->addLayout(atual);
    Pages->addTab(tsParcelas, QStringLiteral("Parcelas"));

    CriaObservacaoEProcesso();

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Protegido([this] { SpeedButton1Click(); }); });
    ConectaEncargos();
    for (QLineEdit* e : {edtTotalRenegociado, edtDespesaFinanceira})
        connect(e, &QLineEdit::editingFinished, this,
                [e] { Protegido([e] { e->setText(Formata(LeValor(e->text()))); }); });
    // A picker writes its date into the text; leaving the text moves the picker.
    const auto par = [this](QLineEdit* texto, QDateEdit* picker) {
        connect(picker, &QDateEdit::dateChanged, this,
                [texto](const QDate& d) { texto->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
        connect(texto, &QLineEdit::editingFinished, this, [texto, picker] {
            Protegido([texto, picker] {
                const QDate d = LeData(texto);
                if (d.isValid()) {
                    const QSignalBlocker bloqueio(picker);
                    picker->setDate(d);
                }
            });
        });
    };
    par(edtJurosAPartir, dtpJurosAPartir);
    par(edtMultaAPartir, dtpMultaAPartir);
}

TFrmRenegociacaoCPagNNF::~TFrmRenegociacaoCPagNNF()
{
    dbgParcelas->SetDataSource(nullptr);
}

QDate TFrmRenegociacaoCPagNNF::PrimeiroVencimento(const QDate& vencimentoTitulo, int mes, int dia)
{
    const int ano = vencimentoTitulo.year() + (mes < vencimentoTitulo.month() ? 1 : 0);
    return frmrenegociacaocpag::DiaDoMes(ano, mes, dia);
}

QList<TParcelaCPag> TFrmRenegociacaoCPagNNF::MontaParcelas(const QString& numero, const TKxDecimal& total, int n,
                                                             const QDate& primeiro, int dia)
{
    QList<TParcelaCPag> parcelas;
    if (n <= 0)
        return parcelas;
    const TKxDecimal valor = total.Dividido(TKxDecimal::FromInt(n), 2);
    TKxDecimal soma(0, 2);
    for (int k = 1; k <= n; ++k) {
        const QDate mes = QDate(primeiro.year(), primeiro.month(), 1).addMonths(k - 1);
        parcelas << TParcelaCPag{(numero.trimmed() + QLatin1Char('-') + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')))
                                     .left(15),
                                 frmrenegociacaocpag::DiaDoMes(mes.year(), mes.month(), dia), valor};
        soma += valor;
    }
    if (soma > total)
        parcelas.first().Valor -= soma - total;
    else if (soma < total)
        parcelas.last().Valor += total - soma;
    return parcelas;
}

QDate TFrmRenegociacaoCPagNNF::VencimentoTitulo() const
{
    return m_titulo->DataSet()->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
}

void TFrmRenegociacaoCPagNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo || !m_titulo)
        return;
    TKxDataSet* t = m_titulo->DataSet();
    const QDate hoje = GetDefaultConnection()->DATE();
    const TKxDecimal saldo = m_titulo->SaldoAPagar();
    edtTotalDevido->setText(Formata(saldo));
    edtTotalCorrigido->setText(Formata(saldo + m_titulo->ValorJurosAtraso() + m_titulo->ValorMultaAtraso()));
    edtTotalRenegociado->setText(edtTotalCorrigido->text());
    TKxField* perc = t->FieldByName(QStringLiteral("PERCJUROSAPARTIR"));
    edtPercJuros->setText(Formata(perc->IsNull() ? TKxDecimal(0, 2) : perc->AsBCD()));
    const QString tipo = t->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->AsString().trimmed().toUpper();
    cbTipoJuros->setCurrentIndex(tipo == QLatin1String("D") ? 0 : tipo == QLatin1String("M") ? 1 : -1);
    const auto mostraData = [hoje](TKxField* campo, QLineEdit* texto, QDateEdit* picker) {
        const QDate d = campo->IsNull() ? QDate() : campo->AsDate();
        const QSignalBlocker bloqueio(picker);
        picker->setDate(d.isValid() ? d : hoje);
        texto->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    };
    mostraData(t->FieldByName(QStringLiteral("DTJUROSAPARTIR")), edtJurosAPartir, dtpJurosAPartir);
    TKxField* multa = t->FieldByName(QStringLiteral("VALORMULTAAPARTIR"));
    const TKxDecimal valorMulta = multa->IsNull() ? TKxDecimal(0, 2) : multa->AsBCD();
    // With nothing left to pay there is no percentage to show: 0.
    edtPercMulta->setText(saldo.Sign() > 0
                              ? Formata((valorMulta * TKxDecimal::FromInt(100)).Dividido(saldo, 2))
                              : Formata(TKxDecimal(0, 2)));
    edtValorMulta->setText(Formata(valorMulta));
    mostraData(t->FieldByName(QStringLiteral("DTMULTAAPARTIR")), edtMultaAPartir, dtpMultaAPartir);
    edtDespesaFinanceira->setText(Formata(TKxDecimal(0, 2)));
    m_ativo = true;
}

void TFrmRenegociacaoCPagNNF::PercMultaExit()
{
    const TKxDecimal perc = LeValor(edtPercMulta->text());
    edtValorMulta->setText(Formata((perc * LeValor(edtTotalDevido->text())).Dividido(TKxDecimal::FromInt(100), 2)));
}

void TFrmRenegociacaoCPagNNF::ValorMultaExit()
{
    const TKxDecimal devido = LeValor(edtTotalDevido->text());
    const TKxDecimal valor = LeValor(edtValorMulta->text());
    edtPercMulta->setText(devido.Sign() > 0 ? Formata((valor * TKxDecimal::FromInt(100)).Dividido(devido, 2))
                                            : Formata(TKxDecimal(0, 2)));
}

void TFrmRenegociacaoCPagNNF::rgAplicarJurosAteClick()
{
    using namespace frmrenegociacaocpag;
    if (!ConfereAplicarJuros())
        rbDataCorrente->setFocus();
}

void TFrmRenegociacaoCPagNNF::SpeedButton1Click()
{
    using namespace frmrenegociacaocpag;
    if (!m_titulo)
        return;
    const QDate hoje = GetDefaultConnection()->DATE();
    QDate fim = hoje;
    if (rbProximoVencimento->isChecked())
        fim = PrimeiroVencimento(VencimentoTitulo(), Inteiro(edtMesInicial), Inteiro(edtDiaVencimento));
    const TKxDecimal devido = LeValor(edtTotalDevido->text());
    TKxDecimal juros(0, 2);
    const QDate inicio = LeData(edtJurosAPartir);
    const TKxDecimal taxa = LeValor(edtPercJuros->text());
    if (inicio.isValid() && inicio <= fim && taxa.Sign() != 0) {
        // A rate with no kind cannot be applied: the user says which it is.
        if (cbTipoJuros->currentIndex() < 0) {
            Mensagem(U("Informe o \"Tipo\" dos juros (DIÁRIO ou MENSAL) para recalcular!"));
            cbTipoJuros->setFocus();
            return;
        }
        TFinCalcJuros calculo;
        calculo.ValorPrincipal = devido;
        if (cbTipoJuros->currentIndex() == 0)
            calculo.SetTaxaDiaria(TFinCalcJuros::Percentual(taxa));
        else
            calculo.SetTaxaMensal(TFinCalcJuros::Percentual(taxa));
        calculo.DtVencimento = inicio;
        calculo.SetDtPagamento(fim);
        juros = RoundValue(calculo.GetValorJuros());
    }
    ValorMultaExit();
    const QDate inicioMulta = LeData(edtMultaAPartir);
    const TKxDecimal multa =
        inicioMulta.isValid() && hoje >= inicioMulta ? LeValor(edtValorMulta->text()) : TKxDecimal(0, 2);
    edtTotalRenegociado->setText(
        Formata(m_titulo->SaldoAPagar() + juros + multa + LeValor(edtDespesaFinanceira->text())));
}

bool TFrmRenegociacaoCPagNNF::ConfereParcelas()
{
    using namespace frmrenegociacaocpag;
    const TKxDecimal total = LeValor(edtTotalRenegociado->text());
    TKxDecimal soma(0, 2);
    const TKxBookmark atual = cdsParcelas->GetBookmark();
    bool positivas = true;
    for (cdsParcelas->First(); !cdsParcelas->Eof(); cdsParcelas->Next()) {
        TKxField* valor = cdsParcelas->FieldByName(QStringLiteral("Valor"));
        const TKxDecimal v = valor->IsNull() ? TKxDecimal(0, 2) : valor->AsBCD();
        if (v.Sign() <= 0)
            positivas = false;
        soma += v;
    }
    cdsParcelas->GotoBookmark(atual);
    if (!positivas) {
        Mensagem(U("Todas as parcelas devem ter valor maior que zero!"));
        Valor->setFocus();
        return false;
    }
    if (soma != total) {
        // A typo in one instalment would lose or add debt without a word.
        Mensagem(U("A soma das parcelas não confere com o \"Total Renegociado\" !\r\nValor da Diferença: ") +
                 Formata(total - soma));
        Valor->setFocus();
        return false;
    }
    return true;
}

bool TFrmRenegociacaoCPagNNF::PodeAvancar(QWidget* nextPage)
{
    using namespace frmrenegociacaocpag;
    if (nextPage == tsParcelas) {
        if (edtTotalRenegociado->text().trimmed().isEmpty()) {
            Mensagem(U("Informe o valor do Saldo a Pagar \"Total Renegociado\" preen-\r\nchendo-o \"Manualmente\" ou, "
                       "clicando sobre o botão \"Calcular\"!"));
            return false;
        }
        if (!ConfereParametrosParcelas(VencimentoTitulo()))
            return false;
    }
    if (nextPage == tsObsBaixa && Pages->currentWidget() == tsParcelas && !ConfereParcelas())
        return false;
    if (nextPage == tsProcesso) {
        if (!ConfirmaProcesso())
            return false;
        DesabilitaBotoes({bwVoltar});
    }
    return true;
}

void TFrmRenegociacaoCPagNNF::tsParcelasShow()
{
    using namespace frmrenegociacaocpag;
    const int dia = Inteiro(edtDiaVencimento);
    const QDate primeiro = PrimeiroVencimento(VencimentoTitulo(), Inteiro(edtMesInicial), dia);
    const QList<TParcelaCPag> parcelas =
        MontaParcelas(m_titulo->DataSet()->FieldByName(QStringLiteral("NUMDOCTO"))->AsString(),
                      LeValor(edtTotalRenegociado->text()), Inteiro(edtQuantidade), primeiro, dia);
    MostraParcelas(parcelas);
}

void TFrmRenegociacaoCPagNNF::tsProcessoShow()
{
    lblProcesso->clear();
    if (cdsParcelas->State() != dsBrowse)
        cdsParcelas->Post();
    try {
        TRenegociacaoCPagHandle::GeraParcelas(cdsParcelas, m_titulo, mmoObsBaixa->toPlainText());
    } catch (...) {
        // Nothing was written: the user may go back and change what failed.
        HabilitaBotoes({bwVoltar});
        AtualizaBotoes();
        throw;
    }
    m_renegociado = true;
    lblProcesso->setText(QString::fromUtf8("Processo de Renegociação Concluído"));
}

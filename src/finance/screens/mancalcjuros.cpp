#include "mancalcjuros.h"

#include "fincalcjuros.h"
#include "formlauncher.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace mancalcjuros {

const QString MascaraData = QStringLiteral("!99/99/9999;1; ");

// The decimal as the user reads it: comma, every place kept.
QString Texto(const TKxDecimal& valor)
{
    return valor.ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Unreadable or empty text counts as 0.
TKxDecimal Valor(const QString& texto)
{
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto.trimmed(), &valor))
        return TKxDecimal(0, 0);
    return valor;
}

bool SemDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c.isDigit())
            return false;
    return true;
}

// A blank date field is no date; an unreadable one is refused.
QDate Data(const TKxEdit* edit)
{
    const QString texto = edit->text();
    if (SemDigitos(texto))
        return QDate();
    QDate data;
    if (!KxTryStrToDate(texto.trimmed(), &data))
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    return data;
}

TKxEdit* EditData(QWidget* parent, const char* nome, const QString& caption)
{
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(caption);
    edit->SetMascara(MascaraData);
    edit->setMaxLength(10);
    return edit;
}

QDateEdit* Picker(QWidget* parent, const char* nome)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(nome));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

// Runs `acao` whenever the watched control receives the focus.
class TAoEntrar final : public QObject {
public:
    TAoEntrar(QObject* parent, std::function<void()> acao) : QObject(parent), m_acao(std::move(acao)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_acao();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acao;
};

}  // namespace mancalcjuros

TmanCalcJuros::TmanCalcJuros(QWidget* parent) : TFormPadraoGeral(parent)
{
    using namespace mancalcjuros;
    setObjectName(QStringLiteral("manCalcJuros"));
    SetCaption(QStringLiteral("Cálculo de Juros"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    // Room above the edits for their captions.
    grade->setContentsMargins(0, 20, 0, 0);
    grade->setVerticalSpacing(24);

    dtV = EditData(this, "dtV", QStringLiteral("Data Vencimento"));
    dtpv = Picker(this, "dtpv");
    dtP = EditData(this, "dtP", QStringLiteral("Data Pagamento"));
    dtpp = Picker(this, "dtpp");
    ValorPrincipal = new TKxEditNum(this);
    ValorPrincipal->setObjectName(QStringLiteral("ValorPrincipal"));
    ValorPrincipal->SetCaption(QStringLiteral("Valor Principal"));
    TaxaJuros = new TKxEditNum(this);
    TaxaJuros->setObjectName(QStringLiteral("TaxaJuros"));
    TaxaJuros->SetCaption(QStringLiteral("Taxa de Juros %"));
    rbMensal = new QRadioButton(QStringLiteral("Mensal"), this);
    rbMensal->setObjectName(QStringLiteral("rbMensal"));
    rbDiario = new QRadioButton(QStringLiteral("Diária"), this);
    rbDiario->setObjectName(QStringLiteral("rbDiario"));
    rbMensal->setChecked(true);
    btCalc = new QPushButton(QStringLiteral("Cá&lcular"), this);
    btCalc->setObjectName(QStringLiteral("btCalc"));
    MontanteJuros = new TKxEdit(this);
    MontanteJuros->setObjectName(QStringLiteral("MontanteJuros"));
    MontanteJuros->SetCaption(QStringLiteral("Montante de Juros"));
    MontanteJuros->setReadOnly(true);
    qtdDias = new QLabel(this);
    qtdDias->setObjectName(QStringLiteral("qtdDias"));

    grade->addWidget(dtV, 0, 0);
    grade->addWidget(dtpv, 0, 1);
    grade->addWidget(dtP, 1, 0);
    grade->addWidget(dtpp, 1, 1);
    grade->addWidget(ValorPrincipal, 2, 0);
    grade->addWidget(TaxaJuros, 3, 0);
    auto* tipos = new QHBoxLayout;
    tipos->addWidget(rbMensal);
    tipos->addWidget(rbDiario);
    grade->addLayout(tipos, 3, 1);
    grade->addWidget(btCalc, 4, 1);
    grade->addWidget(MontanteJuros, 5, 0);
    grade->addWidget(qtdDias, 5, 1);
    layout->addLayout(grade);

    auto* barra = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    barra->addStretch(1);
    barra->addWidget(BitBtn2);
    barra->addWidget(BitBtn3);
    layout->addLayout(barra);

    dtV->OnExit = [this](QWidget*) { SaidaData(dtV, dtpv); };
    dtP->OnExit = [this](QWidget*) { SaidaData(dtP, dtpp); };
    ValorPrincipal->OnExit = [this](QWidget*) { SaidaValor(ValorPrincipal); };
    TaxaJuros->OnExit = [this](QWidget*) { SaidaValor(TaxaJuros); };
    // A picker opens on the date typed beside it.
    dtpv->installEventFilter(new TAoEntrar(dtpv, [this] { EntradaPicker(dtV, dtpv); }));
    dtpp->installEventFilter(new TAoEntrar(dtpp, [this] { EntradaPicker(dtP, dtpp); }));
    connect(dtpv, &QDateEdit::dateChanged, this, [this] { PickerMudou(dtV, dtpv); });
    connect(dtpp, &QDateEdit::dateChanged, this, [this] { PickerMudou(dtP, dtpp); });
    connect(rbMensal, &QRadioButton::clicked, this, &TmanCalcJuros::LimpaMontante);
    connect(rbDiario, &QRadioButton::clicked, this, &TmanCalcJuros::LimpaMontante);
    connect(btCalc, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Calcular();
        });
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

TmanCalcJuros::~TmanCalcJuros() = default;

void TmanCalcJuros::LimpaMontante()
{
    MontanteJuros->clear();
    qtdDias->clear();
    m_valorJuros = TKxDecimal(0, 2);
}

TKxDecimal TmanCalcJuros::ValorJuros() const
{
    return MontanteJuros->text().isEmpty() ? TKxDecimal(0, 2) : m_valorJuros;
}

void TmanCalcJuros::SaidaData(TKxEdit* edit, QDateEdit* picker)
{
    const QDate data = mancalcjuros::Data(edit);
    if (data.isValid()) {
        edit->setText(KxDateToStr(data));
        m_sincronizando = true;
        picker->setDate(data);
        m_sincronizando = false;
    }
    LimpaMontante();
}

void TmanCalcJuros::SaidaValor(TKxEditNum* edit)
{
    edit->setText(mancalcjuros::Texto(mancalcjuros::Valor(edit->text())));
    LimpaMontante();
}

void TmanCalcJuros::EntradaPicker(TKxEdit* edit, QDateEdit* picker)
{
    // A blank or unreadable text leaves the picker as it is: its exit check
    // reports the text when the user leaves the field.
    QDate data;
    if (mancalcjuros::SemDigitos(edit->text()) || !KxTryStrToDate(edit->text().trimmed(), &data) || !data.isValid())
        return;
    m_sincronizando = true;
    picker->setDate(data);
    m_sincronizando = false;
}

void TmanCalcJuros::PickerMudou(TKxEdit* edit, QDateEdit* picker)
{
    if (m_sincronizando)
        return;
    edit->setText(KxDateToStr(picker->date()));
    LimpaMontante();
}

void TmanCalcJuros::Calcular()
{
    using namespace mancalcjuros;
    const TKxDecimal principal = Valor(ValorPrincipal->text());
    const TKxDecimal taxa = Valor(TaxaJuros->text());
    const QDate vencimento = Data(dtV);
    const QDate pagamento = Data(dtP);
    if (principal.IsZero() || taxa.IsZero() || !vencimento.isValid() || !pagamento.isValid())
        return;
    TFinCalcJuros calc;
    calc.ValorPrincipal = principal;
    if (rbMensal->isChecked())
        calc.SetTaxaMensal(TFinCalcJuros::Percentual(taxa));
    else
        calc.SetTaxaDiaria(TFinCalcJuros::Percentual(taxa));
    calc.DtVencimento = vencimento;
    calc.SetDtPagamento(pagamento);
    MontanteJuros->setText(Texto(calc.CalculaJuros()));
    m_valorJuros = calc.GetValorJuros();
    qtdDias->setText(QString::number(calc.QtdDias()) + QStringLiteral(" dia(s) "));
}

TKxDecimal CalculaJurosDlg(const QString& tipoTaxa, const TKxDecimal& taxaPercentual, const QDate& dtPagamento,
                           const QDate& dtVencimento, const TKxDecimal& valorPrincipal)
{
    using namespace mancalcjuros;
    TmanCalcJuros dialog(KxMainWindow());
    dialog.ValorPrincipal->setText(Texto(valorPrincipal));
    dialog.TaxaJuros->setText(Texto(taxaPercentual));
    dialog.dtP->setText(KxDateToStr(dtPagamento));
    dialog.dtV->setText(KxDateToStr(dtVencimento));
    if (dtPagamento.isValid())
        dialog.dtpp->setDate(dtPagamento);
    if (dtVencimento.isValid())
        dialog.dtpv->setDate(dtVencimento);
    if (tipoTaxa == QLatin1String("M"))
        dialog.rbMensal->setChecked(true);
    else if (tipoTaxa == QLatin1String("D"))
        dialog.rbDiario->setChecked(true);
    dialog.CreateForm();
    if (KxExecModal(&dialog) != QDialog::Accepted)
        return TKxDecimal(0, 2);
    return dialog.ValorJuros();
}

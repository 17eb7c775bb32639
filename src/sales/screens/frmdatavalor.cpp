/*
 * Modal dialog asking for a date and a decimal value, used through PedeDataValor, which builds it
 * over the main window, prefills it with Preenche, and copies both back only when it is accepted.
 * done keeps the dialog open on Ok while the value text does not parse.
 */
#include "frmdatavalor.h"

#include "formlauncher.h"
#include "kxmessagesink.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

TFrmDataValor::TFrmDataValor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDataValor"));
    setWindowTitle(QStringLiteral("Data e valor do reajuste"));
    auto* grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 0);
    edtData = new QDateEdit(this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Today stays unless Preenche receives a valid date.
    edtData->setDate(QDate::currentDate());
    grade->addWidget(edtData, 0, 1);
    lblValor = new QLabel(QStringLiteral("Valor"), this);
    grade->addWidget(lblValor, 1, 0);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    grade->addWidget(edtValor, 1, 1);
    auto* botoes = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    grade->addLayout(botoes, 2, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmDataValor::~TFrmDataValor() = default;

void TFrmDataValor::Preenche(const QDate& data, const TKxDecimal& valor)
{
    if (data.isValid())
        edtData->setDate(data);
    // A zero value leaves the box empty, which Valor reads back as zero.
    if (valor.IsZero())
        return;
    // Up to four decimals, never fewer than two: 123,45 and 0,1234.
    QString texto = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.Rescaled(4).ToDouble(), 'f', 4);
    // Trailing zeros are dropped while more than two decimals remain: "123,4500" becomes "123,45",
    // and "0,1234" stays as it is.
    while (texto.endsWith(QLatin1Char('0')) && texto.size() - texto.lastIndexOf(QLatin1Char(',')) > 3)
        texto.chop(1);
    edtValor->setText(texto);
}

QDate TFrmDataValor::Data() const
{
    return edtData->date();
}

bool TFrmDataValor::Valor(TKxDecimal& valor) const
{
    const QString texto = edtValor->text().trimmed();
    // An empty box is accepted as zero.
    if (texto.isEmpty()) {
        valor = TKxDecimal::FromInt(0);
        return true;
    }
    return TKxDecimal::TryParse(texto, &valor);
}

void TFrmDataValor::done(int result)
{
    TKxDecimal valor;
    // Only Ok is checked: an unparsable value shows the message and keeps the dialog open, while
    // Cancel always closes it.
    if (result == QDialog::Accepted && !Valor(valor)) {
        Mensagem(QString::fromUtf8("Valor inválido!"), 0);
        edtValor->setFocus();
        return;
    }
    QDialog::done(result);
}

bool TFrmDataValor::PedeDataValor(QDate& data, TKxDecimal& valor, const QString& caption,
                                  const QString& captionValor)
{
    TFrmDataValor dialogo(KxMainWindow());
    if (!caption.isEmpty())
        dialogo.setWindowTitle(caption);
    if (!captionValor.isEmpty())
        dialogo.lblValor->setText(captionValor);
    dialogo.Preenche(data, valor);
    // On cancel, data and valor are left untouched.
    if (KxExecModal(&dialogo) != QDialog::Accepted)
        return false;
    data = dialogo.Data();
    // The result is not checked because done only lets Ok through with a value that parses.
    dialogo.Valor(valor);
    return true;
}

#include "calend.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace calend {

// Month then day of a "dd/mm" key, for ordering; -1 for an empty key.
int Ordem(const QString& key)
{
    if (key.trimmed().isEmpty())
        return -1;
    return key.right(2).toInt() * 100 + key.left(2).toInt();
}

} // namespace calend

TCalend::TCalend(QWidget* parent, TKxConnection* connection)
    : QDialog(parent)
    , m_connection(connection)
{
    setWindowTitle(QStringLiteral("Calendário  . . ."));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(436, 333);
    KxCalendario = new TKxCalendar(this);
    KxCalendario->SelectedShape = ssRectangle;
    KxCalendario->TransparentCursor = true;
    TKxCalendarColors colors;
    colors.BkColor = palette().color(QPalette::Base);
    colors.TitleColor = QColor(0, 0, 128);
    colors.CircleColor = QColor(166, 202, 240);
    colors.HolidayColor = Qt::red;
    colors.MarkColor = Qt::red;
    colors.SelectedColor = QColor(0, 128, 0);
    colors.TrailingDasyColor = QColor(192, 192, 192);
    KxCalendario->SetColors(colors);
    KxCalendario->SetFirstDayOfWeek(Qt::Sunday);
    KxCalendario->SetCellHeight(27);
    KxCalendario->MinDate = QDate(1900, 1, 1);
    KxCalendario->MaxDate = QDate(2999, 12, 31);

    KxValueEditList = new QTableWidget(0, 2, this);
    KxValueEditList->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Descrição")});
    KxValueEditList->setSelectionBehavior(QAbstractItemView::SelectRows);
    KxValueEditList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KxValueEditList->verticalHeader()->hide();
    KxValueEditList->horizontalHeader()->setStretchLastSection(true);
    KxValueEditList->setFixedWidth(212);
    QPalette tip = KxValueEditList->palette();
    tip.setColor(QPalette::Base, QColor(255, 255, 225));
    KxValueEditList->setPalette(tip);

    BitBtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Feriados"), this);
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            BitBtn1Click();
        });
    });

    auto* top = new QHBoxLayout;
    top->addWidget(KxCalendario, 0, Qt::AlignTop);
    top->addWidget(KxValueEditList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

std::function<int()>& TCalend::MunicipioSessao()
{
    static std::function<int()> hook;
    return hook;
}

std::function<void()>& TCalend::CadastroFeriados()
{
    static std::function<void()> hook;
    return hook;
}

void TCalend::FormCreate()
{
    TKxConnection* connection = m_connection ? m_connection : TKxConnection::GetDefault();
    KxCalendario->SetDate(connection->DATETIME().date());
    Carrega();
}

QVector<QPair<QString, QString>> TCalend::CarregaFeriados(TKxConnection* connection, int municipio)
{
    QVector<QPair<QString, QString>> lista;
    TKxDataSet fixos;
    fixos.SetConnection(connection);
    fixos.SetCommandText(QStringLiteral("Select PK_FeriadoFixo, Descricao From ALLFERIADOFIXO"));
    fixos.Open();
    for (fixos.First(); !fixos.Eof(); fixos.Next())
        lista.append({fixos.Fields(0)->AsString().trimmed(), fixos.Fields(1)->AsString()});

    TKxDataSet cidade;
    cidade.SetConnection(connection);
    cidade.SetCommandText(
        QStringLiteral("Select Data, Descricao From ALLFERIADO Where FK_MUNICIPIO = :MUNICIPIO"));
    cidade.SetParamByName(QStringLiteral("MUNICIPIO"), municipio);
    cidade.Open();
    for (cidade.First(); !cidade.Eof(); cidade.Next()) {
        const QDate data = cidade.Fields(0)->AsDateTime().date();
        const QString key = data.toString(QStringLiteral("dd/MM"));
        int at = 0;
        while (at < lista.size()) {
            const int ordem = calend::Ordem(lista[at].first);
            if (ordem < 0 || ordem > calend::Ordem(key))
                break;
            ++at;
        }
        lista.insert(at, {key, cidade.Fields(1)->AsString()});
    }
    return lista;
}

void TCalend::MontaFeriados(const QVector<QPair<QString, QString>>& lista, THolidays& holidays)
{
    holidays.Clear();
    for (const auto& item : lista) {
        const QString key = item.first.trimmed();
        if (key.isEmpty())
            continue;
        bool dayOk = false;
        bool monthOk = false;
        const int day = key.left(2).toInt(&dayOk);
        const int month = key.right(2).toInt(&monthOk);
        if (!dayOk || !monthOk)
            throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(key));
        holidays.Add(day, month).Name = item.second;
    }
}

void TCalend::Carrega()
{
    TKxConnection* connection = m_connection ? m_connection : TKxConnection::GetDefault();
    const int municipio = MunicipioSessao() ? MunicipioSessao()() : 0;
    const QVector<QPair<QString, QString>> lista = CarregaFeriados(connection, municipio);
    KxValueEditList->setRowCount(0);
    for (const auto& item : lista) {
        const int row = KxValueEditList->rowCount();
        KxValueEditList->insertRow(row);
        KxValueEditList->setItem(row, 0, new QTableWidgetItem(item.first));
        KxValueEditList->setItem(row, 1, new QTableWidgetItem(item.second));
    }
    THolidays holidays;
    MontaFeriados(lista, holidays);
    KxCalendario->SetHolidays(holidays);
}

QVector<QPair<QString, QString>> TCalend::Lista() const
{
    QVector<QPair<QString, QString>> lista;
    for (int row = 0; row < KxValueEditList->rowCount(); ++row)
        lista.append({KxValueEditList->item(row, 0)->text(), KxValueEditList->item(row, 1)->text()});
    return lista;
}

void TCalend::BitBtn1Click()
{
    if (CadastroFeriados())
        CadastroFeriados()();
    Carrega();
}

void TCalend::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExecutaCalculadora()
{
    // The desktop's own calculator, started without a shell.
    static const char* const programs[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                                           "qalculate-gtk", "xcalc"};
    for (const char* name : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty() && QProcess::startDetached(path, QStringList()))
            return;
    }
    Mensagem(QStringLiteral("Nenhuma calculadora foi encontrada neste computador."));
}

void ExibeCalendario()
{
    TCalend form;
    form.FormCreate();
    form.exec();
}

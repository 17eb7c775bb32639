#include "frmimpressaoromaneio.h"

#include "romaneiodao.h"
#include "romaneiorelatoriohandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxeditmask.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "nfelistatela.h"
#include "sqlcomando.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmimpressaoromaneio {

const QString kFormato = QStringLiteral("dd/MM/yyyy");

}  // namespace frmimpressaoromaneio

using namespace frmimpressaoromaneio;

TfrmImpressaoRomaneio::TfrmImpressaoRomaneio(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmImpressaoRomaneio"));
    setWindowTitle(QStringLiteral("Emite Romaneios"));
    resize(760, 520);
    m_ds = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Emite Romaneios"));
    Label2->setText(QString::fromUtf8("Insira o período de saída dos romaneios a serem impressos, e avance."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* periodo = new QHBoxLayout;
    const QString mascara = KxTranslateEditMask(QStringLiteral("!99/99/0000;1; ")).QtMask;
    const auto data = [&](const char* nome, const char* nomePicker, QLineEdit** edit, QDateEdit** picker) {
        *edit = new QLineEdit(tsBegin);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setInputMask(mascara);
        (*edit)->setMaxLength(10);
        (*edit)->setFixedWidth(100);
        *picker = new QDateEdit(tsBegin);
        (*picker)->setObjectName(QString::fromLatin1(nomePicker));
        (*picker)->setDisplayFormat(kFormato);
        (*picker)->setCalendarPopup(true);
        periodo->addWidget(*edit);
        periodo->addWidget(*picker);
    };
    data("lbeInicial", "DTPDataInicial", &lbeInicial, &DTPDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("a"), tsBegin));
    data("lbeFinal", "DTPDataFinal", &lbeFinal, &DTPDataFinal);
    periodo->addStretch(1);
    inicio->addLayout(periodo);
    inicio->addStretch(1);

    tsRomaneios = new QWidget;
    tsRomaneios->setObjectName(QStringLiteral("tsRomaneios"));
    auto* lista = new QVBoxLayout(tsRomaneios);
    KXDBGNotas = new TKxDbGrid(tsRomaneios);
    KXDBGNotas->setObjectName(QStringLiteral("KXDBGNotas"));
    KXDBGNotas->SetDataSource(m_ds);
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = QStringLiteral("Seleciona");
    marca.Width = 60;
    marca.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    KXDBGNotas->Columns() = {marca,
                             coluna(QStringLiteral("PK_ROMANEIO"), QString::fromUtf8("Código"), 70),
                             coluna(QStringLiteral("DATA_SAIDA"), QString::fromUtf8("Data Saída"), 90),
                             coluna(QStringLiteral("HORA_SAIDA"), QStringLiteral("Hora"), 60),
                             coluna(QStringLiteral("PLACA"), QStringLiteral("Placa"), 90),
                             coluna(QStringLiteral("MOTORISTA"), QStringLiteral("Motorista"), 280)};
    KXDBGNotas->ColumnsChanged();
    KXDBGNotas->SetCheckField(true);
    KXDBGNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->addWidget(KXDBGNotas, 1);
    Pages->addTab(tsRomaneios, QStringLiteral("Romaneios"));

    connect(DTPDataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeInicial->setText(d.toString(kFormato)); });
    connect(DTPDataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeFinal->setText(d.toString(kFormato)); });
    connect(lbeInicial, &QLineEdit::editingFinished, this,
            [this] { KxProtege([this] { lbeInicialExit(); }); });
    connect(lbeFinal, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { lbeFinalExit(); }); });
    disconnect(btnFinish, nullptr, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        try {
            btnFinishClick();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
}

TfrmImpressaoRomaneio::~TfrmImpressaoRomaneio()
{
    m_ds->SetDataSet(nullptr);
}

void TfrmImpressaoRomaneio::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    DTPDataInicial->setDate(agora.date());
    DTPDataFinal->setDate(agora.date());
    lbeInicial->setText(agora.date().toString(kFormato));
    lbeFinal->setText(agora.date().toString(kFormato));
    AbreRomaneios();
}

QDate TfrmImpressaoRomaneio::LeData(QLineEdit* edit)
{
    const QDate data = QDate::fromString(edit->text().trimmed(), kFormato);
    if (!data.isValid())
        throw EKxError(QString::fromUtf8("'%1' não é uma data válida").arg(edit->text()));
    return data;
}

void TfrmImpressaoRomaneio::lbeInicialExit()
{
    const QDate data = LeData(lbeInicial);
    lbeInicial->setText(data.toString(kFormato));
    DTPDataInicial->setDate(data);
}

void TfrmImpressaoRomaneio::lbeFinalExit()
{
    const QDate data = LeData(lbeFinal);
    lbeFinal->setText(data.toString(kFormato));
    DTPDataFinal->setDate(data);
}

void TfrmImpressaoRomaneio::AbreRomaneios()
{
    m_ds->SetDataSet(nullptr);
    m_romaneios = TSqlComando{TRomaneioDAO::SqlRomaneiosPeriodo(DTPDataInicial->date(), DTPDataFinal->date()), {}}
                      .CriaQuery();
    m_romaneios->Open();
    m_ds->SetDataSet(m_romaneios.get());
    KXDBGNotas->Rebind();
    KXDBGNotas->SelectAllRows(false);
}

bool TfrmImpressaoRomaneio::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsRomaneios && DTPDataInicial->date() > DTPDataFinal->date()) {
        Mensagem(QString::fromUtf8("Data final não pode ser menor que a data inicial."), 0);
        lbeInicial->setFocus();
        return false;
    }
    return true;
}

void TfrmImpressaoRomaneio::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsRomaneios && PaginaAnterior() == tsBegin)
        KxProtege([this] { AbreRomaneios(); });
}

QStringList TfrmImpressaoRomaneio::RomaneiosMarcados() const
{
    QStringList chaves;
    TKxClientDataSet* lista = KXDBGNotas->DataSet();
    if (!lista)
        return chaves;
    const TKxBookmark atual = lista->GetBookmark();
    for (const TKxBookmark marca : nfelistatela::MarcadasEmOrdem(KXDBGNotas)) {
        lista->GotoBookmark(marca);
        chaves << lista->FieldByName(QStringLiteral("PK_ROMANEIO"))->AsString();
    }
    lista->GotoBookmark(atual);
    return chaves;
}

void TfrmImpressaoRomaneio::btnFinishClick()
{
    const QStringList romaneios = RomaneiosMarcados();
    if (romaneios.isEmpty()) {
        Mensagem(QString::fromUtf8("Não foi selecionado Romaneio para impressão."), 0);
        throw EKxAbort();
    }
    TRomaneioRelatorioHandle relatorio;
    relatorio.Romaneios = romaneios;
    relatorio.SetOrientation(1);
    relatorio.Execute();
    Navega(3);
}

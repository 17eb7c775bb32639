#include "frmimpressaominutalotennf.h"

#include "impressaominutalotehandle.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsysutils.h"
#include "lookupform.h"
#include "nfelistatela.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmimpressaominutalote {

QString Seis(const QString& texto)
{
    bool ok = false;
    const qint64 numero = texto.trimmed().toLongLong(&ok);
    return QStringLiteral("%1").arg(ok ? numero : 0, 6, 10, QLatin1Char('0'));
}

}  // namespace frmimpressaominutalote

using namespace frmimpressaominutalote;

TFrmImpressaoMinutaLoteNNF::TFrmImpressaoMinutaLoteNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TImpressaoMinutaLoteHandle>())
{
    setObjectName(QStringLiteral("FrmImpressaoMinutaLoteNNF"));
    setWindowTitle(QString::fromUtf8("Impressão de Minuta de Despacho em Lote."));
    resize(760, 520);
    m_ds = new TKxDataSource(this);
    // The program's default printer before the print dialog changes it.
    m_impressoraPadrao = GetDefaultPrinterName();

    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Impressão de Minuta de Despacho em Lote."));
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), tsBegin);
    auto* grade = new QGridLayout(filtros);
    const auto numero = [&](int linha, const char* nome, const char* nomeBusca, const QString& rotulo,
                            QLineEdit** edit, TLookUpForm** busca) {
        grade->addWidget(new QLabel(rotulo, filtros), linha, 0);
        *edit = new QLineEdit(filtros);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setMaximumWidth(120);
        grade->addWidget(*edit, linha, 1);
        *busca = new TLookUpForm(filtros);
        (*busca)->setObjectName(QString::fromLatin1(nomeBusca));
        (*busca)->Title = QStringLiteral("Pesquisar ...");
        (*busca)->SetConnection(TKxConnection::GetDefault());
        (*busca)->ReturnFromField = QString::fromUtf8("Número");
        QLineEdit* alvo = *edit;
        (*busca)->BeforeExecute = [](TLookUpForm* b) {
            b->SetSQL({TImpressaoMinutaLoteHandle::SqlPesquisaNotas(RunTimeSession()->GetERPInfo()->IdEmpresa)});
        };
        (*busca)->AfterExecute = [this, alvo](TLookUpForm* b) { lkupAfterExecute(b, alvo); };
        grade->addWidget(*busca, linha, 2);
    };
    numero(0, "NotaInicial", "lkupInicial", QStringLiteral("Nota Inicial"), &NotaInicial, &lkupInicial);
    numero(1, "NotaFinal", "lkupFinal", QStringLiteral("Nota Final"), &NotaFinal, &lkupFinal);
    grade->setColumnStretch(3, 1);
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    tbsNotas = new QWidget;
    tbsNotas->setObjectName(QStringLiteral("tbsNotas"));
    auto* lista = new QVBoxLayout(tbsNotas);
    dbgNotas = new TKxDbGrid(tbsNotas);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->SetDataSource(m_ds);
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = QStringLiteral("Seleciona");
    marca.Width = 60;
    marca.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgNotas->Columns() = {marca,
                           coluna(QString::fromUtf8("Número"), QString::fromUtf8("Número"), 80),
                           coluna(QStringLiteral("Total Geral"), QStringLiteral("Total Geral"), 100),
                           coluna(QString::fromUtf8("Data Emissão"), QString::fromUtf8("Data Emissão"), 90),
                           coluna(QString::fromUtf8("Código Cliente"), QString::fromUtf8("Código Cliente"), 90),
                           coluna(QStringLiteral("Nome Cliente"), QStringLiteral("Nome Cliente"), 260)};
    dbgNotas->ColumnsChanged();
    dbgNotas->SetCheckField(true);
    dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->addWidget(dbgNotas, 1);
    auto* botoes = new QHBoxLayout;
    BtnMarcar = new QPushButton(QStringLiteral("Marcar Todos"), tbsNotas);
    BtnMarcar->setObjectName(QStringLiteral("BtnMarcar"));
    BtnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tbsNotas);
    BtnDesmarcarTodos->setObjectName(QStringLiteral("BtnDesmarcarTodos"));
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir Minutas de Despacho"), tbsNotas);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    botoes->addWidget(BtnMarcar);
    botoes->addWidget(BtnDesmarcarTodos);
    botoes->addStretch(1);
    botoes->addWidget(BtnImprimir);
    lista->addLayout(botoes);
    Pages->addTab(tbsNotas, QStringLiteral("Notas"));

    for (QLineEdit* edit : {NotaInicial, NotaFinal})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { NotaInicialExit(edit); });
    connect(BtnMarcar, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(BtnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnImprimirClick(); }); });
}

TFrmImpressaoMinutaLoteNNF::~TFrmImpressaoMinutaLoteNNF()
{
    m_ds->SetDataSet(nullptr);
    SetDefaultPrinter(m_impressoraPadrao);
}

void TFrmImpressaoMinutaLoteNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

void TFrmImpressaoMinutaLoteNNF::NotaInicialExit(QLineEdit* edit)
{
    edit->setText(Seis(edit->text()));
}

void TFrmImpressaoMinutaLoteNNF::lkupAfterExecute(TLookUpForm* busca, QLineEdit* edit)
{
    if (busca->Cancelado || busca->ValorSelecionado.isEmpty())
        return;
    edit->setText(Seis(busca->ValorSelecionado));
}

bool TFrmImpressaoMinutaLoteNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tbsNotas && NotaInicial->text() > NotaFinal->text()) {
        Mensagem(QStringLiteral("Nota inicial maior que final."), 0);
        return false;
    }
    return true;
}

void TFrmImpressaoMinutaLoteNNF::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == tbsNotas && PaginaAnterior() == tsBegin)
        KxProtege([this] { tbsNotasShow(); });
}

void TFrmImpressaoMinutaLoteNNF::tbsNotasShow()
{
    m_ds->SetDataSet(nullptr);
    m_handle->CarregaNotas(NotaInicial->text(), NotaFinal->text(), RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_handle->LigaDataSource(m_ds);
    dbgNotas->Rebind();
    dbgNotas->SelectAllRows(false);
}

void TFrmImpressaoMinutaLoteNNF::MarcaTodos(bool marcar)
{
    nfelistatela::MarcaTodas(dbgNotas, marcar);
}

void TFrmImpressaoMinutaLoteNNF::BtnImprimirClick()
{
    TKxClientDataSet* lista = dbgNotas->DataSet();
    if (!lista || !lista->Active())
        return;
    m_handle->SelecionaLayout();
    for (const TKxBookmark marca : nfelistatela::MarcadasEmOrdem(dbgNotas)) {
        lista->GotoBookmark(marca);
        m_handle->ImprimeMinuta(lista->FieldByName(QStringLiteral("ID"))->AsLargeInt());
    }
    lista->First();
}

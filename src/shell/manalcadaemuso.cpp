#include "manalcadaemuso.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "selpadrao.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manalcadaemuso {

const QString kNaoLocalizado = QStringLiteral("Não localizado.");

int KeyOfText(QString text)
{
    text.remove(QLatin1Char('.'));
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    return ok ? key : 0;
}

}  // namespace manalcadaemuso

TmanAlcadaEmUso::TmanAlcadaEmUso(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace manalcadaemuso;
    setObjectName(QStringLiteral("manAlcadaEmUso"));
    setWindowTitle(QStringLiteral("Alçadas em Uso"));
    resize(542, 420);

    qAlcadaUso = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFALCADAUSO"), this);
    qAlcadaTipo = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_ALCADATIPO,DESCRICAO FROM WFALCADATIPO"), this);
    m_dsAlcadaUso = new TKxDataSource(this);
    m_dsAlcadaUso->SetDataSet(qAlcadaUso);

    // The introduction sheet is the selection page.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Selecione os Tipos de Alçada"));
    Label2->setText(
        QStringLiteral("Este processo permite selecionar os tipos de Alçadas que serão verificas pelo sistema."));
    Label2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* intro = static_cast<QVBoxLayout*>(tsBegin->layout());
    grdAlcadas = new TKxDbGrid(tsBegin);
    grdAlcadas->setObjectName(QStringLiteral("grdAlcadas"));
    grdAlcadas->SetColorTitle(QColor(0xA6, 0xCA, 0xF0));
    TKxDbGridColumn column;
    column.FieldName = QStringLiteral("FK_ALCADATIPO");
    column.Title = QStringLiteral("TipoAlcada");
    column.Width = 380;
    column.ReadOnly = true;
    grdAlcadas->Columns().append(column);
    grdAlcadas->SetDataSource(m_dsAlcadaUso);
    grdAlcadas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAlcadas->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (field && field->FieldName().compare(QLatin1String("FK_ALCADATIPO"), Qt::CaseInsensitive) == 0)
            text = m_nomesTipo.value(KeyOfText(text), kNaoLocalizado);
    };
    grdAlcadas->installEventFilter(this);
    intro->addWidget(grdAlcadas, 1);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), tsBegin);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    intro->addWidget(btnSelecionar, 0, Qt::AlignRight);

    tsRegistrado = new QWidget;
    tsRegistrado->setObjectName(QStringLiteral("tsRegistrado"));
    auto* fim = new QVBoxLayout(tsRegistrado);
    auto* texto =
        new QLabel(QStringLiteral("Ok! Os Tipos de Alçadas forma registradas para verificação do Sistema."), tsRegistrado);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fim->addWidget(texto);
    Pages->addTab(tsRegistrado, QStringLiteral("Registrado"));

    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
        try {
            Seleciona();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
}

TmanAlcadaEmUso::~TmanAlcadaEmUso()
{
    qAlcadaUso->Close();
    qAlcadaTipo->Close();
}

bool TmanAlcadaEmUso::Executa(const QString& direitos, QWidget* parent)
{
    TmanAlcadaEmUso wizard(parent);
    wizard.SetDireitos(direitos);
    wizard.CreateForm();
    KxExecModal(&wizard);
    return wizard.Salvo();
}

void TmanAlcadaEmUso::SetDireitos(const QString& direitos)
{
    m_podeAlterar = direitos.mid(1, 1) == QLatin1String("1");
    btnSelecionar->setEnabled(m_podeAlterar);
}

void TmanAlcadaEmUso::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    qAlcadaUso->Open();
    qAlcadaTipo->Open();
    m_nomesTipo.clear();
    for (qAlcadaTipo->First(); !qAlcadaTipo->Eof(); qAlcadaTipo->Next())
        m_nomesTipo.insert(qAlcadaTipo->Fields(0)->AsInteger(), qAlcadaTipo->Fields(1)->AsString());
    qAlcadaTipo->First();
    grdAlcadas->Rebind();
}

QString TmanAlcadaEmUso::NomeTipo(const QVariant& key) const
{
    return m_nomesTipo.value(key.toInt(), manalcadaemuso::kNaoLocalizado);
}

void TmanAlcadaEmUso::Seleciona()
{
    if (!m_podeAlterar)
        return;
    qAlcadaUso->CheckBrowseMode();
    TSelPadrao sel(this);
    sel.Titulo = QStringLiteral("Seleção de Alçadas em Uso");
    sel.Sql = QStringLiteral("Select PK_ALCADATIPO, DESCRICAO FROM WFALCADATIPO");
    sel.Campos = QStringLiteral("DESCRICAO");
    sel.Titulos = QStringLiteral("Descrição");
    sel.CampoOrigem = QStringLiteral("PK_ALCADATIPO");
    sel.CampoDestino = QStringLiteral("FK_ALCADATIPO");
    sel.QueryDestino = qAlcadaUso;
    sel.CreateForm();
    sel.Prepara();
    KxExecModal(&sel);
    grdAlcadas->viewport()->update();
}

bool TmanAlcadaEmUso::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdAlcadas && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        try {
            RemoveLinha();
        } catch (...) {
            KxShowError(std::current_exception());
        }
        return true;
    }
    return TGRFrmPadraoWizard::eventFilter(watched, event);
}

void TmanAlcadaEmUso::RemoveLinha()
{
    if (!m_podeAlterar || !qAlcadaUso->Active() || qAlcadaUso->IsEmpty())
        return;
    if (ConfirmaExclusao())
        qAlcadaUso->Delete();
}

void TmanAlcadaEmUso::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet != tsRegistrado)
        return;
    DesabilitaBotoes({bwVoltar, bwCancelar});
    try {
        Salva();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TmanAlcadaEmUso::Salva()
{
    qAlcadaUso->CheckBrowseMode();
    TKxTransacao transacao(qAlcadaUso->Connection());
    qAlcadaUso->ApplyChanges();
    transacao.Commit();
    m_salvo = true;
}

#include "frmlayoutedit.h"

#include "dataext.h"
#include "datasetgroup.h"
#include "frmnewband.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "layoutdesignerhooks.h"
#include "layoutdock.h"
#include "tracerview.h"
#include "xmllayout.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace frmlayoutedit {

// The images of the tree and of the pop-up menu: layout, band, label, field, delete.
QIcon Imagem(int index)
{
    static const QColor cores[] = {QColor(0x00, 0x80, 0x00), QColor(0x80, 0x80, 0x80), QColor(0xE0, 0xC0, 0x00),
                                   QColor(0x00, 0x60, 0xC0), QColor(0xC0, 0x00, 0x00)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(cores[qBound(0, index, 4)]);
    if (index == 4) {
        painter.setPen(QPen(cores[4], 3));
        painter.drawLine(3, 3, 12, 12);
        painter.drawLine(12, 3, 3, 12);
    } else {
        painter.drawRect(1, 1, 13, 13);
    }
    return QIcon(pixmap);
}

int ImagemDe(const TLayoutArea* object)
{
    if (dynamic_cast<const TXMLLayout*>(object))
        return 0;
    if (dynamic_cast<const TLayoutBand*>(object))
        return 1;
    if (dynamic_cast<const TLayoutField*>(object))
        return 3;
    return 2;
}

// Leaving the property editor writes the properties.
class TSaidaFiltro final : public QObject {
public:
    TSaidaFiltro(QObject* parent, std::function<void()> acao) : QObject(parent), m_acao(std::move(acao)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_acao();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acao;
};

} // namespace frmlayoutedit

TFrmLayoutXMLEditor::TFrmLayoutXMLEditor(QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_sheet(std::make_unique<TXMLLayoutProperties>())
    , m_group(std::make_unique<TDataSetGroup>())
{
    setObjectName(QStringLiteral("FrmLayoutXMLEditor"));
    SetCaption(QStringLiteral("Editar Layout XML"));
    setSizeGripEnabled(true);
    resize(1100, 680);

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);

    pcEsquerda = new QTabWidget(splitter);
    pcEsquerda->setObjectName(QStringLiteral("pcEsquerda"));
    tsSchema = new QWidget;
    tsSchema->setObjectName(QStringLiteral("tsSchema"));
    auto* schema = new QVBoxLayout(tsSchema);
    auto* divisao = new QSplitter(Qt::Vertical, tsSchema);
    TreeBand = new QTreeWidget(divisao);
    TreeBand->setObjectName(QStringLiteral("TreeBand"));
    TreeBand->setHeaderHidden(true);
    TreeBand->setToolTip(QStringLiteral("Clique com o botão DIREITO do mouse para mais opções."));
    TreeBand->setContextMenuPolicy(Qt::CustomContextMenu);
    PropEditor = new QTableWidget(0, 2, divisao);
    PropEditor->setObjectName(QStringLiteral("PropEditor"));
    PropEditor->setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    PropEditor->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    PropEditor->verticalHeader()->hide();
    schema->addWidget(divisao);
    pcEsquerda->addTab(tsSchema, QStringLiteral("Bandas/Objetos/Propriedades"));
    pcEsquerda->setMinimumWidth(300);

    sb = new QScrollArea(splitter);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setWidgetResizable(false);
    m_dock = new TLayoutDock;
    sb->setWidget(m_dock);
    splitter->setStretchFactor(1, 1);

    auto* bar = new QHBoxLayout;
    btnTracer = new QPushButton(QStringLiteral("Tracer"), this);
    btnTracer->setObjectName(QStringLiteral("btnTracer"));
    btnTracer->hide();
    bar->addWidget(btnTracer);
    bar->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    bar->addWidget(btnOk);
    bar->addWidget(btnCancelar);
    layout->addLayout(bar);

    m_dock->OnSelectionChange = [this](TLayoutArea* area, int kind) { SelectionChanged(area, kind); };
    connect(TreeBand, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Executa([this, item] { SelecionaNo(item); }); });
    connect(TreeBand, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Executa([this, pos] { MostraMenu(pos); }); });
    connect(PropEditor, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            Executa([this, item] { PropriedadeEditada(item->row(), item->text()); });
    });
    m_filtroSaida = new frmlayoutedit::TSaidaFiltro(this, [this] { Executa([this] { WriteProperties(); }); });
    PropEditor->installEventFilter(m_filtroSaida);
    connect(btnOk, &QPushButton::clicked, this, [this] { Executa([this] { Ok(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnTracer, &QPushButton::clicked, this, [this] { TTracerView::Execute(this); });
}

TFrmLayoutXMLEditor::~TFrmLayoutXMLEditor()
{
    delete m_filtroSaida;
    // The tree and the sheet empty themselves as they go: nothing may reach the handlers then.
    const auto filhos = findChildren<QObject*>();
    for (QObject* filho : filhos)
        disconnect(filho, nullptr, this, nullptr);
    m_dock->OnSelectionChange = nullptr;
    Copia()->OnStructureChange = nullptr;
    Copia()->OnChange = nullptr;
}

TXMLLayout* TFrmLayoutXMLEditor::Copia() const
{
    return m_dock->Layout();
}

void TFrmLayoutXMLEditor::Executa(const std::function<void()>& action)
{
    KxProtege([&] {
        action();
    });
}

void TFrmLayoutXMLEditor::Trace(const QString& line) const
{
    TKxTracer* tracer = GetTracer();
    if (tracer->Active)
        tracer->Add(static_cast<const QObject*>(nullptr), line);
}

void TFrmLayoutXMLEditor::Load(TXMLLayout* layout)
{
    m_source = layout;
    m_current = nullptr;
    m_dock->LoadXML(layout->SaveToXML());
    TXMLLayout* copia = Copia();
    copia->OnStructureChange = [this](TLayoutArea* object, int code) { StructureChanged(object, code); };
    copia->OnChange = [this](TLayoutCoord* sender) { LayoutObjectChanged(sender); };
    m_group = std::make_unique<TDataSetGroup>();
    if (!layout->DataSetGroup.trimmed().isEmpty())
        TDataSetGroupManager::LoadGroup(layout->DataSetGroup, m_group.get());
    BuildTree();
}

// ---------------------------------------------------------------- tree

void TFrmLayoutXMLEditor::BuildTree()
{
    const QSignalBlocker block(TreeBand);
    TreeBand->clear();
    QTreeWidgetItem* root = NewNode(Copia(), nullptr);
    AddBandNodes(Copia(), root);
    TreeBand->expandAll();
}

void TFrmLayoutXMLEditor::AddBandNodes(TLayoutBand* band, QTreeWidgetItem* node)
{
    for (int i = 0; i < band->Bands()->Count(); ++i) {
        TLayoutBand* child = band->Bands()->GetBand(i);
        AddBandNodes(child, NewNode(child, node));
    }
    for (int i = 0; i < band->Objects()->Count(); ++i)
        NewNode(band->Objects()->GetArea(i), node);
}

QTreeWidgetItem* TFrmLayoutXMLEditor::NewNode(TLayoutArea* object, QTreeWidgetItem* parent)
{
    auto* node = new QTreeWidgetItem;
    node->setData(0, RoleObjeto, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    SetNodeLook(node, object);
    if (parent)
        parent->addChild(node);
    else
        TreeBand->addTopLevelItem(node);
    return node;
}

void TFrmLayoutXMLEditor::SetNodeLook(QTreeWidgetItem* node, TLayoutArea* object)
{
    const int imagem = frmlayoutedit::ImagemDe(object);
    QString text;
    if (imagem == 0)
        text = QStringLiteral("Layout");
    else if (imagem == 1)
        text = static_cast<TLayoutBand*>(object)->DataSetName();
    else
        text = object->Text();
    node->setText(0, text);
    node->setData(0, RoleImagem, imagem);
    node->setIcon(0, frmlayoutedit::Imagem(imagem));
}

TLayoutArea* TFrmLayoutXMLEditor::ObjetoDoNo(const QTreeWidgetItem* node) const
{
    return node ? reinterpret_cast<TLayoutArea*>(node->data(0, RoleObjeto).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TFrmLayoutXMLEditor::FindNode(const TLayoutArea* object) const
{
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> busca = [&](QTreeWidgetItem* node) -> QTreeWidgetItem* {
        if (ObjetoDoNo(node) == object)
            return node;
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (QTreeWidgetItem* found = busca(node->child(i)))
                return found;
        }
        return nullptr;
    };
    for (int i = 0; i < TreeBand->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = busca(TreeBand->topLevelItem(i)))
            return found;
    }
    return nullptr;
}

void TFrmLayoutXMLEditor::UpdateNode(TLayoutArea* object)
{
    Trace(QStringLiteral("Updating node..."));
    QTreeWidgetItem* node = FindNode(object);
    if (node) {
        Trace(QStringLiteral("Node text: ") + node->text(0));
    } else {
        Trace(QStringLiteral("Node not found. creating..."));
        QTreeWidgetItem* parent = FindNode(object->GetParent());
        if (!parent)
            return;
        node = NewNode(object, parent);
        parent->setExpanded(true);
    }
    SetNodeLook(node, object);
}

void TFrmLayoutXMLEditor::RemoveNode(TLayoutArea* object)
{
    if (QTreeWidgetItem* node = FindNode(object)) {
        const QSignalBlocker block(TreeBand);
        delete node;
    }
}

void TFrmLayoutXMLEditor::SelecionaNo(QTreeWidgetItem* node)
{
    TLayoutArea* object = ObjetoDoNo(node);
    if (!object || m_selecionandoNo || object == m_current)
        return;
    m_dock->Selection()->Select(object);
}

// ---------------------------------------------------------------- selection and properties

void TFrmLayoutXMLEditor::SelectionChanged(TLayoutArea* area, int kind)
{
    if (kind == 0) {
        m_current = area;
        LoadProperties();
        // The tree follows a click on the dock.
        if (QTreeWidgetItem* node = FindNode(area); node && TreeBand->currentItem() != node) {
            m_selecionandoNo = true;
            TreeBand->setCurrentItem(node);
            m_selecionandoNo = false;
        }
        return;
    }
    try {
        WriteProperties();
    } catch (...) {
        m_current = nullptr;
        throw;
    }
    m_current = nullptr;
}

void TFrmLayoutXMLEditor::LoadProperties()
{
    m_loadingProperties = true;
    const QSignalBlocker block(PropEditor);
    m_sheet->ReleaseAll();
    PropEditor->setRowCount(0);
    try {
        if (m_current)
            TDataExt::Fill(m_current, m_sheet.get(), m_group.get());
    } catch (...) {
        m_loadingProperties = false;
        throw;
    }
    PropEditor->setRowCount(m_sheet->Count());
    for (int row = 0; row < m_sheet->Count(); ++row) {
        const TXMLLayoutProperty* property = m_sheet->GetProperty(row);
        auto* key = new QTableWidgetItem(property->Name());
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        PropEditor->setItem(row, 0, key);
        auto* value = new QTableWidgetItem(property->Value);
        if (!property->Ranges.isEmpty())
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        PropEditor->setItem(row, 1, value);
        if (property->Ranges.size() > 1) {
            auto* lista = new QComboBox(PropEditor);
            lista->addItems(property->Ranges);
            lista->setMaxVisibleItems(16);
            lista->setCurrentIndex(property->Ranges.indexOf(property->Value));
            connect(lista, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
                Executa([this, row, text] { PropriedadeEditada(row, text); });
            });
            PropEditor->setCellWidget(row, 1, lista);
        }
    }
    m_loadingProperties = false;
}

void TFrmLayoutXMLEditor::WriteProperties()
{
    if (!m_current)
        return;
    Trace(QStringLiteral("Writing properties :: Object ") + m_current->ClassName() + QStringLiteral(" Text: ") +
          m_current->Text());
    try {
        TDataExt::Apply(m_current, m_sheet.get(), m_group.get());
    } catch (...) {
        // The sheet shows the object as it stands again.
        LoadProperties();
        throw;
    }
}

void TFrmLayoutXMLEditor::PropriedadeEditada(int row, const QString& text)
{
    const QTableWidgetItem* keyItem = PropEditor->item(row, 0);
    const QString key = keyItem ? keyItem->text() : QString();
    Trace(QStringLiteral("Setting property ") + key + QStringLiteral("   LoadingProperties: ") +
          (m_loadingProperties ? QStringLiteral("1") : QStringLiteral("0")));
    if (text.isEmpty() || m_loadingProperties)
        return;
    Trace(QStringLiteral("   Seeking..."));
    TXMLLayoutProperty* property = m_sheet->FindProperty(key.trimmed());
    if (!property) {
        Trace(QStringLiteral("Property not found..."));
        return;
    }
    Trace(QStringLiteral("   Found value: ") + property->Value);
    if (property->Value == text)
        return;
    Trace(QStringLiteral("Setting value ") + text);
    property->Value = text;
    WriteProperties();
}

// ---------------------------------------------------------------- changes of the copy

void TFrmLayoutXMLEditor::LayoutObjectChanged(TLayoutCoord* sender)
{
    Trace(QStringLiteral("LayoutObjectChanged proc"));
    if (sender == Copia())
        m_dock->FitToLayout();
    if (auto* area = dynamic_cast<TLayoutArea*>(sender))
        UpdateNode(area);
    m_dock->update();
}

void TFrmLayoutXMLEditor::StructureChanged(TLayoutArea* object, int code)
{
    if (code == 0)
        UpdateNode(object);
    else
        RemoveNode(object);
    m_dock->update();
}

// ---------------------------------------------------------------- pop-up menu

TLayoutBand* TFrmLayoutXMLEditor::BandaAlvo() const
{
    TLayoutArea* object = ObjetoDoNo(TreeBand->currentItem());
    if (!object)
        return nullptr;
    if (auto* band = dynamic_cast<TLayoutBand*>(object))
        return band;
    return object->GetParent();
}

QStringList TFrmLayoutXMLEditor::ItensMenu() const
{
    QStringList itens;
    if (dynamic_cast<TLayoutBand*>(ObjetoDoNo(TreeBand->currentItem())))
        itens << QStringLiteral("Inserir &banda...") << QStringLiteral("Inserir &label")
              << QStringLiteral("Inserir &campo") << QStringLiteral("-");
    itens << QStringLiteral("Excluir &objeto");
    return itens;
}

void TFrmLayoutXMLEditor::MostraMenu(const QPoint& pos)
{
    if (QTreeWidgetItem* node = TreeBand->itemAt(pos))
        TreeBand->setCurrentItem(node);
    QMenu popObj(this);
    popObj.setObjectName(QStringLiteral("popObj"));
    const QStringList itens = ItensMenu();
    for (const QString& texto : itens) {
        if (texto == QLatin1String("-")) {
            popObj.addSeparator();
            continue;
        }
        QAction* acao = popObj.addAction(texto);
        if (texto == QLatin1String("Inserir &banda...")) {
            acao->setIcon(frmlayoutedit::Imagem(1));
            connect(acao, &QAction::triggered, this, [this] { Executa([this] { InserirBanda(); }); });
        } else if (texto == QLatin1String("Inserir &label")) {
            acao->setIcon(frmlayoutedit::Imagem(2));
            connect(acao, &QAction::triggered, this, [this] { Executa([this] { InserirLabel(); }); });
        } else if (texto == QLatin1String("Inserir &campo")) {
            acao->setIcon(frmlayoutedit::Imagem(3));
            connect(acao, &QAction::triggered, this, [this] { Executa([this] { InserirCampo(); }); });
        } else {
            acao->setIcon(frmlayoutedit::Imagem(4));
            connect(acao, &QAction::triggered, this, [this] { Executa([this] { ExcluirObjeto(); }); });
        }
    }
    popObj.exec(TreeBand->viewport()->mapToGlobal(pos));
}

void TFrmLayoutXMLEditor::InserirBanda()
{
    TLayoutBand* target = BandaAlvo();
    if (!target)
        return;
    TFrmNewBand dialog(this);
    dialog.Fill(m_group.get());
    dialog.CreateForm();
    if (layoutdesigner::Hooks().ExecutaModal(&dialog) != QDialog::Accepted)
        return;
    const QString table = dialog.SelectedTable();
    // Refused before the band exists, so that no band is left without its table.
    if (Copia()->FindBandByDataSet(table))
        throw EKxError(QStringLiteral("-Já existe uma banda usando este dataset"));
    target->Bands()->AddBand()->SetDataSetName(table);
}

void TFrmLayoutXMLEditor::InserirLabel()
{
    if (TLayoutBand* target = BandaAlvo())
        target->Objects()->AddLabel();
}

void TFrmLayoutXMLEditor::InserirCampo()
{
    if (TLayoutBand* target = BandaAlvo())
        target->Objects()->AddField();
}

void TFrmLayoutXMLEditor::ExcluirObjeto()
{
    TLayoutArea* object = ObjetoDoNo(TreeBand->currentItem());
    if (!object)
        return;
    if (object == Copia())
        throw EKxError(QStringLiteral("-O layout não pode ser excluído: exclua as suas bandas e objetos."));
    // The object goes away: its sheet is not written back into it.
    m_current = nullptr;
    m_dock->Selection()->ClearSelection();
    {
        const QSignalBlocker block(PropEditor);
        m_sheet->ReleaseAll();
        PropEditor->setRowCount(0);
    }
    delete object;
    RemoveNode(object);
    m_dock->update();
}

void TFrmLayoutXMLEditor::Ok()
{
    WriteProperties();
    m_source->LoadFromXML(Copia()->SaveToXML());
    accept();
}

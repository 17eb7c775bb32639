#include "mandomain.h"

#include "formlauncher.h"

#include "dcdomain.h"
#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace mandomain {

struct TColuna {
    const char* Campo;
    const char* Titulo;
    int Largura;
};

// The grid's columns; the other fields of a domain are carried without one.
const TColuna kColunas[] = {
    {"DomainName", "Dominio", 150}, {"DataType", "Tipo de Dado", 90}, {"Mask", "Mascara", 120},
    {"Len", "Tamanho", 60},         {"Dec", "Decimais", 60},          {"usaMultNivel", "Usa Multnivel", 80},
};

// The data type codes run 0 char, 1 varchar, 2 integer, 3 float, 4 date,
// 5 date-time, 6 text, 7 image, while the dictionary's names have no date:
// the screen names the date "DATE", so that every code shows under its own
// name and is stored back unchanged.
const QString kDate = QStringLiteral("DATE");
constexpr int kCodigoDate = TDCDomain::dtDate;

// Shows the in-memory domains and edits them as a grid of the platform does:
// a row goes into edit with its first changed cell and is posted when the
// cursor leaves it, so a refused row keeps the cursor and its values.
class TDomainModel final : public QAbstractTableModel, public TKxDataSetObserver {
public:
    explicit TDomainModel(TKxClientDataSet* dataSet, QObject* parent)
        : QAbstractTableModel(parent), m_dataSet(dataSet)
    {
        m_dataSet->AddObserver(this);
    }
    ~TDomainModel() override
    {
        if (m_dataSet)
            m_dataSet->RemoveObserver(this);
    }

    TKxField* Campo(int column) const
    {
        if (!m_dataSet || !m_dataSet->Active() || column < 0 || column >= int(std::size(kColunas)))
            return nullptr;
        return m_dataSet->FindField(QString::fromLatin1(kColunas[column].Campo));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_dataSet || !m_dataSet->Active() ? 0 : m_dataSet->RecordCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(std::size(kColunas));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        TKxField* field = Campo(index.column());
        if (!field || index.row() >= rowCount())
            return QVariant();
        const QVariant value = m_dataSet->ValueAt(index.row(), field->Index());
        if (field->DataType() == ftBoolean)
            return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return value.isNull() ? QVariant(QString()) : value;
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Vertical)
            return section + 1;
        return section >= 0 && section < columnCount() ? QString::fromUtf8(kColunas[section].Titulo) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        TKxField* field = Campo(index.column());
        if (!field)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable
            | (field->DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TKxField* field = Campo(index.column());
        if (!field)
            return false;
        const bool boolean = field->DataType() == ftBoolean;
        if (role != (boolean ? Qt::CheckStateRole : Qt::EditRole))
            return false;
        // No exception may cross the view's event loop: a refused value is shown and not taken.
        try {
            VaiPara(index.row());
            if (m_dataSet->State() == dsBrowse)
                m_dataSet->Edit();
            field->SetValue(boolean ? QVariant(value.toInt() == Qt::Checked) : value);
        } catch (...) {
            KxShowError(std::current_exception());
            return false;
        }
        return true;
    }

    // Makes a row the current one, posting the row left first.
    void VaiPara(int row)
    {
        if (m_dataSet->RecNo() == row + 1)
            return;
        m_dataSet->CheckBrowseMode();
        m_dataSet->SetRecNo(row + 1);
    }

    void DataSetEvent(TKxClientDataSet*, TKxDataEvent event, TKxField*) override
    {
        const int rows = m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
        if (event == deDataSetChange || event == deLayoutChange || rows != m_rows) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        if ((event == deFieldChange || event == deRecordChange) && m_dataSet->RecNo() > 0)
            emit dataChanged(index(m_dataSet->RecNo() - 1, 0), index(m_dataSet->RecNo() - 1, columnCount() - 1));
    }
    void DataSetDestroyed(TKxClientDataSet*) override
    {
        beginResetModel();
        m_dataSet = nullptr;
        m_rows = 0;
        endResetModel();
    }

private:
    TKxClientDataSet* m_dataSet;
    int m_rows = 0;
};

// The data type column edits its text with the screen's names to pick from.
class TDataTypeDelegate final : public QStyledItemDelegate {
public:
    TDataTypeDelegate(const QStringList* names, QObject* parent) : QStyledItemDelegate(parent), m_names(names) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(*m_names);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed().toUpper(), Qt::EditRole);
    }

private:
    const QStringList* m_names;
};

// The grid: Insert inserts a row, Down on the last row appends one, Ctrl+Del
// deletes the current one and Esc drops the changes of the row in edit.
class TDomainGrid final : public QTableView {
public:
    TDomainGrid(TKxClientDataSet* dataSet, QWidget* parent) : QTableView(parent), m_dataSet(dataSet) {}

    TDomainModel* Modelo() const { return static_cast<TDomainModel*>(model()); }

    // The view's cursor on the data set's current row.
    void Sincroniza()
    {
        if (!m_dataSet->Active() || m_dataSet->RecNo() <= 0 || !model())
            return;
        m_sincronizando = true;
        const int column = qMax(0, currentIndex().column());
        setCurrentIndex(model()->index(m_dataSet->RecNo() - 1, column));
        m_sincronizando = false;
    }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        if (m_sincronizando || !current.isValid() || current.row() == previous.row())
            return;
        try {
            Modelo()->VaiPara(current.row());
        } catch (...) {
            // The row left was refused: the cursor goes back to it.
            Sincroniza();
            KxShowError(std::current_exception());
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (state() == QAbstractItemView::EditingState || !m_dataSet->Active()) {
            QTableView::keyPressEvent(event);
            return;
        }
        try {
            const bool editing = m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert;
            if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
                m_dataSet->CheckBrowseMode();
                m_dataSet->Insert();
                Sincroniza();
                return;
            }
            if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier
                && m_dataSet->RecNo() == m_dataSet->RecordCount() && m_dataSet->State() != dsInsert) {
                m_dataSet->CheckBrowseMode();
                m_dataSet->Append();
                Sincroniza();
                return;
            }
            if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
                if (!m_dataSet->IsEmpty() && ConfirmaExclusao()) {
                    m_dataSet->Delete();
                    Sincroniza();
                }
                return;
            }
            if (event->key() == Qt::Key_Escape && editing) {
                m_dataSet->Cancel();
                Sincroniza();
                return;
            }
        } catch (...) {
            KxShowError(std::current_exception());
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    TKxClientDataSet* m_dataSet;
    bool m_sincronizando = false;
};

QLabel* Texto(QWidget* sheet, const QString& text)
{
    auto* label = new QLabel(text, sheet);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace mandomain

using namespace mandomain;

TmanDomain::TmanDomain(QWidget* parent, TDCMetaManager* manager) : TGRFrmPadraoWizard(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("manDomain"));
    setWindowTitle(QStringLiteral("Dominios"));
    resize(620, 460);

    cdsDomains = new TKxClientDataSet;
    cdsDomains->Name = QStringLiteral("cdsDomains");
    cdsDomains->BeforePost = [this](TKxClientDataSet*) { ValidaLinha(); };

    Label2->setText(QStringLiteral("Este  processo permite definir as características de Dominios utilizados no Sistema."));

    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    auto* lista = new QVBoxLayout(tsLista);
    auto* grid = new TDomainGrid(cdsDomains, tsLista);
    grid->setModel(new TDomainModel(cdsDomains, grid));
    grid->setItemDelegateForColumn(1, new TDataTypeDelegate(&m_pickList, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setVisible(false);
    for (int i = 0; i < int(std::size(kColunas)); ++i)
        grid->setColumnWidth(i, kColunas[i].Largura);
    grdDomains = grid;
    grdDomains->setObjectName(QStringLiteral("grdDomains"));
    lista->addWidget(grdDomains);
    Pages->addTab(tsLista, QStringLiteral("Lista de Dominios"));

    tsRegistrado = new QWidget;
    tsRegistrado->setObjectName(QStringLiteral("tsRegistrado"));
    auto* fim = new QVBoxLayout(tsRegistrado);
    fim->addWidget(Texto(tsRegistrado, QStringLiteral("Ok! Infomações sobre os Dominios registradas.")));
    Pages->addTab(tsRegistrado, QStringLiteral("Informações Registradas"));
}

TmanDomain::~TmanDomain()
{
    // The grid watches the data set: it goes first.
    delete grdDomains;
    delete cdsDomains;
}

TDCMetaManager* TmanDomain::Manager() const
{
    return m_manager ? m_manager : GetMetaManager();
}

QString TmanDomain::NomeTipoDado(int code)
{
    if (code == kCodigoDate)
        return kDate;
    return DataTypeName(code > kCodigoDate ? code - 1 : code);
}

int TmanDomain::CodigoTipoDado(const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    if (wanted == kDate)
        return kCodigoDate;
    const int position = DataTypeIndex(wanted);
    if (DataTypeName(position) != wanted)
        return 0;
    return position >= kCodigoDate ? position + 1 : position;
}

void TmanDomain::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Manager()->LoadDomains();
}

void TmanDomain::Init()
{
    m_pickList.clear();
    for (int code = TDCDomain::dtChar; code <= TDCDomain::dtImage; ++code)
        m_pickList << NomeTipoDado(code);
    FillGrid();
}

void TmanDomain::FillGrid()
{
    m_loading = true;
    try {
        TDCDomainList* domains = Manager()->Domains();
        // A stored name or mask longer than the grid's width is kept whole.
        int nome = 30, mascara = 20;
        for (int i = 0; i < domains->Count(); ++i) {
            nome = qMax(nome, int(domains->Item(i)->Name.size()));
            mascara = qMax(mascara, int(domains->Item(i)->Mask.size()));
        }
        cdsDomains->Close();
        const auto def = [](const char* name, TFieldType type, int size = 0) {
            TKxFieldDef field;
            field.Name = QString::fromLatin1(name);
            field.DataType = type;
            field.Size = size;
            return field;
        };
        cdsDomains->FieldDefs() = {
            def("DomainName", ftString, nome), def("DataType", ftString, 20), def("Mask", ftString, mascara),
            def("Len", ftInteger),             def("Dec", ftInteger),         def("AllowLength", ftBoolean),
            def("AllowScale", ftBoolean),      def("RangeStart", ftFloat),    def("RangeEnd", ftFloat),
            def("usaMultNivel", ftBoolean),
        };
        cdsDomains->CreateDataSet();
        for (const char* name : {"Len", "Dec"}) {
            TKxField* field = cdsDomains->FieldByName(QString::fromLatin1(name));
            field->OnValidate = [](TKxField* f) {
                if (!f->IsNull() && (f->AsInteger() < 0 || f->AsInteger() > 65535))
                    throw EKxError(QStringLiteral("-Valor inválido: informe de 0 a 65535."));
            };
        }
        cdsDomains->DisableControls();
        for (int i = 0; i < domains->Count(); ++i) {
            const TDCDomain* domain = domains->Item(i);
            cdsDomains->Append();
            cdsDomains->FieldByName(QStringLiteral("DomainName"))->SetAsString(domain->Name);
            cdsDomains->FieldByName(QStringLiteral("DataType"))->SetAsString(NomeTipoDado(domain->DataType));
            cdsDomains->FieldByName(QStringLiteral("Mask"))->SetAsString(domain->Mask);
            cdsDomains->FieldByName(QStringLiteral("Len"))->SetAsInteger(domain->Length);
            cdsDomains->FieldByName(QStringLiteral("Dec"))->SetAsInteger(domain->Decimals);
            cdsDomains->FieldByName(QStringLiteral("AllowLength"))->SetAsBoolean(domain->AllowLength);
            cdsDomains->FieldByName(QStringLiteral("AllowScale"))->SetAsBoolean(domain->AllowScale);
            cdsDomains->FieldByName(QStringLiteral("usaMultNivel"))->SetAsBoolean(domain->IsMultLevel);
            cdsDomains->FieldByName(QStringLiteral("RangeStart"))->SetAsFloat(domain->RangeStart);
            cdsDomains->FieldByName(QStringLiteral("RangeEnd"))->SetAsFloat(domain->RangeEnd);
            cdsDomains->Post();
        }
        cdsDomains->First();
        cdsDomains->EnableControls();
    } catch (...) {
        if (cdsDomains->ControlsDisabled())
            cdsDomains->EnableControls();
        m_loading = false;
        throw;
    }
    m_loading = false;
    static_cast<TDomainGrid*>(grdDomains)->Sincroniza();
}

void TmanDomain::ValidaLinha()
{
    if (m_loading)
        return;
    QString erros;
    if (cdsDomains->FieldByName(QStringLiteral("DomainName"))->AsString().trimmed().isEmpty())
        erros += QStringLiteral("-Nome da coluna inválido!\r\n");
    if (cdsDomains->FieldByName(QStringLiteral("DataType"))->AsString().trimmed().isEmpty())
        erros += QStringLiteral("-Tipo de Dado Inválido!\r\n");
    if (!erros.isEmpty())
        throw EKxError(erros);
}

void TmanDomain::SaveGrid()
{
    if (cdsDomains->State() == dsEdit || cdsDomains->State() == dsInsert)
        cdsDomains->Post();
    TDCMetaManager* manager = Manager();
    TDCDomainList* domains = manager->Domains();
    const QString anterior = domains->SaveToXML();
    const int versao = domains->Version;
    try {
        domains->Clear();
        const TKxBookmark bookmark = cdsDomains->GetBookmark();
        cdsDomains->DisableControls();
        for (cdsDomains->First(); !cdsDomains->Eof(); cdsDomains->Next()) {
            TDCDomain* domain = domains->AddItem();
            domain->Name = cdsDomains->FieldByName(QStringLiteral("DomainName"))->AsString();
            domain->DataType = quint8(CodigoTipoDado(cdsDomains->FieldByName(QStringLiteral("DataType"))->AsString()));
            domain->Mask = cdsDomains->FieldByName(QStringLiteral("Mask"))->AsString();
            domain->Length = cdsDomains->FieldByName(QStringLiteral("Len"))->AsInteger();
            domain->Decimals = cdsDomains->FieldByName(QStringLiteral("Dec"))->AsInteger();
            domain->AllowLength = cdsDomains->FieldByName(QStringLiteral("AllowLength"))->AsBoolean();
            domain->AllowScale = cdsDomains->FieldByName(QStringLiteral("AllowScale"))->AsBoolean();
            domain->IsMultLevel = cdsDomains->FieldByName(QStringLiteral("usaMultNivel"))->AsBoolean();
            domain->RangeStart = cdsDomains->FieldByName(QStringLiteral("RangeStart"))->AsFloat();
            domain->RangeEnd = cdsDomains->FieldByName(QStringLiteral("RangeEnd"))->AsFloat();
        }
        if (cdsDomains->BookmarkValid(bookmark))
            cdsDomains->GotoBookmark(bookmark);
        cdsDomains->EnableControls();
        manager->SaveDomains();
        manager->RefreshMasks();
    } catch (...) {
        if (cdsDomains->ControlsDisabled())
            cdsDomains->EnableControls();
        // The program goes on with the domains that are stored, not with the unsaved ones.
        domains->LoadFromXML(anterior);
        domains->Version = versao;
        manager->RefreshMasks();
        throw;
    }
    m_salvo = true;
}

bool TmanDomain::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsRegistrado)
        return true;
    try {
        cdsDomains->CheckBrowseMode();
    } catch (...) {
        static_cast<TDomainGrid*>(grdDomains)->Sincroniza();
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TmanDomain::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet != tsRegistrado || !FormAtivado())
        return;
    DesabilitaBotoes({bwVoltar, bwCancelar});
    try {
        SaveGrid();
    } catch (...) {
        // Nothing was stored and the grid keeps the user's rows: he may go
        // back, mend them and register again, or cancel.
        HabilitaBotoes({bwVoltar, bwCancelar});
        KxShowError(std::current_exception());
    }
}

void ShowDomains(QWidget* parent)
{
    TmanDomain screen(parent ? parent : KxMainWindow());
    screen.CreateForm();
    screen.Init();
    KxExecModal(&screen);
}

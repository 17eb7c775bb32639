/*
 * Binds a code edit to a field and looks the code up in LocateTable, showing the found description
 * in a companion sub-edit beside it. Rows found are kept in an in-memory cache built from the same
 * SELECT as every query, so they can be copied by position. A code is looked up from DataChange
 * and BeforeExit through Localiza. A description typed in the sub-edit goes to BuscaDescricao,
 * which tries the cache, then the table, then the search form, and F11, Ctrl+F11 and the drop-down
 * button open searches. With LocateVirtualField, Religa rebinds the edit to a one-row auxiliary
 * set holding that column, while a watch link follows the original record and EscreveChaveOriginal
 * writes the key back.
 */
#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxcampodigitado.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtextutils.h"
#include "manlocatesearch.h"
#include "fbstatement.h"
#include "kxdatalink.h"
#include "kxdatasource.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace kxlocatecode {

// Shared by every look-up: ConsultaCadastro clears it, the register screen sets it through
// SetValorRetorno while it runs, and it is read right after.
QVariant g_valorRetornoCadastro;

// The search button inside the code edit, at its right end.
const QString kAcaoConsulta = QStringLiteral("btnConsultaRapida");
// Both the in-edit button's width and the edit's right text margin, so the text never runs under
// the button.
constexpr int kLarguraConsulta = 18;

const QString kNaoLocalizada = QStringLiteral("INFORMAÇÃO NÃO LOCALIZADA");

bool IsEmptyValue(const QVariant& value)
{
    // A blank string counts as empty, but "0" and the number 0 do not.
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

// Column lists of the properties are the program's own text, but they are
// pasted into SQL: each name must be a plain identifier.
void CheckIdentifier(const QString& name, const QString& owner)
{
    if (!FbIsIdentifier(name.trimmed()))
        throw EKxError(QStringLiteral("Nome de coluna ou tabela inválido: \"%1\". %2.").arg(name, owner));
}

QString AndWhere(const QString& where)
{
    // The filter is wrapped in parentheses, so an "or" in it cannot widen the key condition: "A=1
    // or B=2" becomes " and (A=1 or B=2)".
    return where.trimmed().isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')');
}

// A name as the look-up compares it: trimmed, upper case, without accents
// ("São Paulo " and "sao paulo" are the same city).
QString Dobrado(const QString& text)
{
    return RemoveAccents(text.trimmed());
}

bool SoDigitos(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// A code of digits without its leading zeros ("00" and "000" give "").
// A typed text as a parameter of its own length: described by the column it
// is compared with, a text longer than a short key column would fail the
// whole statement instead of matching nothing there.
QString Parametro(const char* nome)
{
    // Example: Parametro("CODIGO") gives "Cast(:CODIGO As VarChar(250) Character Set UTF8)".
    return QStringLiteral("Cast(:%1 As VarChar(250) Character Set UTF8)").arg(QLatin1String(nome));
}

QString SemZerosAEsquerda(const QString& text)
{
    // Example: "0012" gives "12".
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

} // namespace kxlocatecode

using namespace kxlocatecode;

// Watches the record the edit was bound to at design, while the edit shows
// the virtual column.
class TKxLocateWatchLink final : public TKxDataLink {
public:
    explicit TKxLocateWatchLink(TKxLocateCode* owner) : m_owner(owner) {}

protected:
    // A change of active state passes a null field, which OriginalMudou takes as a change of the
    // whole record.
    void ActiveChanged() override { m_owner->OriginalMudou(nullptr); }
    void RecordChanged(TKxField* field) override { m_owner->OriginalMudou(field); }

private:
    TKxLocateCode* m_owner;
};

TKxLocateCode::TKxLocateCode(QWidget* parent)
    : TKxDBEdit(parent)
    , m_cache(std::make_unique<TKxClientDataSet>())
    , m_emptyRow(std::make_unique<TKxClientDataSet>())
{
    m_cache->Name = QStringLiteral("Cache");
    resize(70, height());
    // The search button inside the code edit: the search form opens with a
    // click as with F11, without the context menu.
    auto* consulta = new QToolButton(this);
    // The name is how FollowState finds this button again.
    consulta->setObjectName(kxlocatecode::kAcaoConsulta);
    consulta->setArrowType(Qt::DownArrow);
    consulta->setAutoRaise(true);
    consulta->setFocusPolicy(Qt::NoFocus);
    consulta->setCursor(Qt::ArrowCursor);
    consulta->setToolTip(QStringLiteral("Consulta Rápida (F11)"));
    setTextMargins(0, 0, kxlocatecode::kLarguraConsulta, 0);
    connect(consulta, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            if (!isEnabled())
                return;
            setFocus(Qt::OtherFocusReason);
            ConsultaRapida();
        });
    });

    // Created as a child of the edit, it is moved onto the parent by PlaceSubControls, which also
    // moves the drop-down button.
    m_subEdit = new TKXBoundEdit(this);
    m_subEdit->setFocusPolicy(Qt::ClickFocus);
    m_subEdit->SetCaptionPosition(lpRight);
    m_subEdit->SetCaptionSpace(0);
    m_subEdit->resize(250, m_subEdit->height());
    // Leaving the sub-edit runs the description search on what was typed there.
    m_subEdit->OnExit = [this](QWidget*) { BuscaDescricao(false); };

    m_button = new QToolButton(parentWidget());
    m_button->setAutoRaise(true);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFixedWidth(11);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            AbrePesquisaRapida();
        });
    });

    m_menu = new QMenu(this);
    m_actRapida = m_menu->addAction(QStringLiteral("Consulta Rápida"));
    m_actRapida->setShortcut(QKeySequence(Qt::Key_F11));
    m_actCadastro = m_menu->addAction(QStringLiteral("Consulta Cadastro"));
    m_actCadastro->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    // The register entry stays hidden and disabled until SetLocateAction gives it an action.
    m_actCadastro->setEnabled(false);
    m_actCadastro->setVisible(false);
    connect(m_actRapida, &QAction::triggered, this, [this] {
        KxProtege([&] {
            ConsultaRapida();
        });
    });
    connect(m_actCadastro, &QAction::triggered, this, [this] {
        KxProtege([&] {
            ConsultaCadastro();
        });
    });
    PlaceSubControls();
}

TKxLocateCode::~TKxLocateCode()
{
    // The popup is created without a parent, so nothing else deletes it.
    delete m_popup.data();
    // Let go of the auxiliary and watched sources before they go.
    if (m_religado)
        DataLink()->Detach();
    if (m_watchLink)
        m_watchLink->Detach();
    // The sub-edit and the button sit on the parent; they go with the edit.
    delete m_subEdit.data();
    delete m_button.data();
}

// --- properties

void TKxLocateCode::SetLocateShowButtonSearch(bool value)
{
    m_showButtonSearch = value;
    FollowState();
    PlaceSubControls();
}

void TKxLocateCode::SetLocateSearchFields(const QString& value)
{
    m_searchFields = value;
}

QString TKxLocateCode::LocateDisplayField() const
{
    if (!m_displayField.trimmed().isEmpty())
        return m_displayField.trimmed();
    // Example: no display field and LocateSearchFields "NOME;APELIDO" gives "NOME".
    const QStringList fields = SearchFieldList();
    return fields.isEmpty() ? QString() : fields.first();
}

QString TKxLocateCode::LocateKeyField() const
{
    if (!m_keyField.trimmed().isEmpty())
        return m_keyField.trimmed();
    // Example: DataField "fk_cliente" gives "PK_CLIENTE"; any other name without a LocateKeyField
    // gives an empty key, which CheckProperties refuses.
    const QString bound = DataField().trimmed().toUpper();
    if (bound.startsWith(QLatin1String("FK_")))
        return QStringLiteral("PK_") + bound.mid(3);
    return QString();
}

void TKxLocateCode::SetLocateKeyField(const QString& value)
{
    m_keyField = value;
}

void TKxLocateCode::SetLocateWhere(const QString& value)
{
    if (value == m_where)
        return;
    m_where = value;
    // Cached rows were found under the old filter and might not pass the new one.
    LimpaCache();
}

QAction* TKxLocateCode::GetLocateAction() const
{
    return m_subEdit ? m_subEdit->Action() : nullptr;
}

void TKxLocateCode::SetLocateAction(QAction* value)
{
    m_subEdit->SetAction(value);
    m_actCadastro->setEnabled(value != nullptr);
    m_actCadastro->setVisible(value != nullptr);
}

int TKxLocateCode::WidthSubEdit() const
{
    return m_subEdit->width();
}

void TKxLocateCode::SetWidthSubEdit(int value)
{
    // The width is kept for sizeHint as well as applied, so the layout asks for room for the
    // description.
    m_larguraDescricao = value;
    m_subEdit->resize(value, m_subEdit->height());
    updateGeometry();
    PlaceSubControls();
}

namespace kxlocatecode {

// The narrowest description that still shows a few words.
constexpr int DescricaoMinima = 100;

bool Contem(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Nested layouts are searched too, since the edit may sit in a row inside the parent's
        // layout.
        if (item->widget() == widget || (item->layout() && Contem(item->layout(), widget)))
            return true;
    }
    return false;
}

} // namespace kxlocatecode

bool TKxLocateCode::NoLayout() const
{
    const QWidget* pai = parentWidget();
    // True when the parent's layout manages the edit; resizeEvent then takes the whole geometry as
    // the cell shared with the description.
    return pai && pai->layout() && kxlocatecode::Contem(pai->layout(), this);
}

QSize TKxLocateCode::sizeHint() const
{
    const QSize edit = TKxDBEdit::sizeHint();
    // The hint covers the code, the button gap and the description, so one layout cell holds all
    // three.
    return QSize(m_larguraCodigo + EspacoBotao() + m_larguraDescricao, edit.height());
}

QSize TKxLocateCode::minimumSizeHint() const
{
    const QSize edit = TKxDBEdit::minimumSizeHint();
    return QSize(qMax(edit.width(), m_larguraCodigo + EspacoBotao() + kxlocatecode::DescricaoMinima), edit.height());
}

QRect TKxLocateCode::Pegada() const
{
    // Outside a layout cell, the footprint is the union of the edit and its description.
    if (m_pegada.isValid())
        return m_pegada;
    QRect pegada = geometry();
    if (m_subEdit)
        pegada = pegada.united(m_subEdit->geometry());
    return pegada;
}

QColor TKxLocateCode::SearchEditColor() const
{
    return m_subEdit->palette().color(QPalette::Base);
}

void TKxLocateCode::SetSearchEditColor(const QColor& value)
{
    QPalette palette = m_subEdit->palette();
    palette.setColor(QPalette::Base, value);
    m_subEdit->setPalette(palette);
}

QFont TKxLocateCode::SearchEditFont() const
{
    return m_subEdit->font();
}

void TKxLocateCode::SetSearchEditFont(const QFont& value)
{
    m_subEdit->setFont(value);
}

QStringList TKxLocateCode::SearchFieldList() const
{
    QStringList list;
    // Example: "NOME; ;CIDADE" gives NOME and CIDADE; blanks between semicolons are dropped.
    for (const QString& part : m_searchFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    }
    return list;
}

QString TKxLocateCode::KeyOrVirtualColumn() const
{
    return LocateVirtualField.trimmed().isEmpty() ? LocateKeyField() : LocateVirtualField.trimmed();
}

void TKxLocateCode::CheckProperties() const
{
    const QString name = objectName();
    if (LocateTable.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Nome da Tabela a ser pesquisada não informado! %1(%2)")
                           .arg(QStringLiteral("TKxLocateCode"), name));
    if (SearchFieldList().isEmpty())
        throw EKxError(QStringLiteral("LocateSearchFields não informado! %1(%2)").arg(QStringLiteral("TKxLocateCode"), name));
    // An explicit key is required, because once Religa has run, DataField names the auxiliary
    // column, from which no "PK_" key can be derived.
    if (!LocateVirtualField.trimmed().isEmpty() && m_keyField.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Quando se está utilizando LocateVirtualField é necessário Informar o LocateKeyField. %1.")
                           .arg(name));
    if (LocateKeyField().isEmpty())
        throw EKxError(QStringLiteral("Corrija a propriedade DataField. %1.").arg(name));
    // Every name is checked before any SQL is built from it; a failed check throws.
    CheckIdentifier(LocateTable, name);
    CheckIdentifier(LocateKeyField(), name);
    for (const QString& field : SearchFieldList())
        CheckIdentifier(field, name);
    CheckIdentifier(LocateDisplayField(), name);
    if (!LocateVirtualField.trimmed().isEmpty())
        CheckIdentifier(LocateVirtualField, name);
}

QString TKxLocateCode::SelectSql() const
{
    QStringList columns;
    // The key comes first in the column list; cache rows are copied from queries by position,
    // which needs the cache and the queries to share this list.
    columns << LocateKeyField();
    if (!LocateListFields.trimmed().isEmpty())
        columns << LocateListFields.trimmed();
    columns << SearchFieldList().join(QLatin1Char(','));
    QString list = columns.join(QLatin1Char(','));
    // Example: "PK_A,NOME,,CIDADE" becomes "PK_A,NOME,CIDADE".
    while (list.contains(QLatin1String(",,")))
        list.replace(QLatin1String(",,"), QLatin1String(","));
    const QString virtualField = LocateVirtualField.trimmed();
    if (!virtualField.isEmpty()) {
        bool listed = false;
        // The virtual column is added only when it is not already listed in any case, so the
        // SELECT never names it twice.
        for (const QString& c : list.split(QLatin1Char(',')))
            listed = listed || c.trimmed().compare(virtualField, Qt::CaseInsensitive) == 0;
        if (!listed)
            list += QLatin1Char(',') + virtualField;
    }
    return QStringLiteral("Select ") + list + QStringLiteral(" From ") + LocateTable.trimmed();
}

TKxConnection* TKxLocateCode::LookupConnection() const
{
    TKxClientDataSet* bound = nullptr;
    // When a virtual column is in use, the connection comes from the original record's data set,
    // not from the auxiliary one.
    if (UsaVirtual())
        bound = DataSetOriginal();
    else if (TKxField* field = GetField())
        bound = field->DataSet();
    if (auto* dataSet = dynamic_cast<TKxDataSet*>(bound); dataSet && dataSet->Connection())
        return dataSet->Connection();
    return TKxConnection::GetDefault();
}

// --- cache

void TKxLocateCode::AbreCache()
{
    CheckProperties();
    TKxConnection* connection = LookupConnection();
    TKxDataSet structure;
    structure.Name = objectName();
    structure.SetConnection(connection);
    // "Where 0 <> 0" returns no rows, only the columns, whose definitions build the cache and the
    // blank row.
    structure.SetCommandText(SelectSql() + QStringLiteral(" Where 0 <> 0"));
    structure.Open();

    QVector<TKxFieldDef> defs;
    for (int i = 0; i < structure.FieldCount(); ++i) {
        TKxFieldDef def;
        def.Name = structure.Fields(i)->FieldName();
        def.DataType = structure.Fields(i)->DataType();
        def.Size = structure.Fields(i)->Size();
        def.Precision = structure.Fields(i)->Precision();
        defs << def;
    }
    m_cache->Close();
    m_cache->FieldDefs() = defs;
    m_cache->CreateDataSet();
    m_emptyRow->Close();
    m_emptyRow->FieldDefs() = defs;
    m_emptyRow->CreateDataSet();
    // The blank row gets one appended record, which FieldByName reads while nothing is found.
    m_emptyRow->Append();
    m_emptyRow->Post();
    m_found = false;
    // The connection is remembered so that PreparaCache rebuilds the cache when the look-up's
    // connection changes.
    m_cacheConnection = connection;

    if (UsaVirtual()) {
        // SelectSql always lists the virtual column, so the cache has it to copy its definition
        // from.
        const TKxField* source = m_cache->FieldByName(LocateVirtualField.trimmed());
        TKxFieldDef def;
        def.Name = source->FieldName();
        def.DataType = source->DataType();
        def.Size = source->Size();
        def.Precision = source->Precision();
        if (!m_auxDataSet) {
            m_auxDataSet = std::make_unique<TKxClientDataSet>();
            m_auxDataSet->Name = QStringLiteral("Virtual");
            m_auxSource = std::make_unique<TKxDataSource>();
        }
        m_auxSource->SetDataSet(nullptr);
        m_auxDataSet->Close();
        // The auxiliary set has one column and one posted row; MergeChangeLog leaves it with no
        // pending changes.
        m_auxDataSet->FieldDefs() = {def};
        m_auxDataSet->CreateDataSet();
        m_auxDataSet->Append();
        m_auxDataSet->Post();
        m_auxDataSet->MergeChangeLog();
        m_auxSource->SetDataSet(m_auxDataSet.get());
        // Religa only rebinds the first time; AtualizaVirtual then fills the row from the original
        // key.
        Religa();
        AtualizaVirtual();
    }
}

void TKxLocateCode::PreparaCache()
{
    // The cache is rebuilt when it is closed, when the connection changed, or when a virtual edit
    // still has to be rebound.
    if (!m_cache->Active() || m_cacheConnection != LookupConnection() || (UsaVirtual() && !m_religado && DataSource()))
        AbreCache();
}

void TKxLocateCode::SetDataSetOriginal(TKxClientDataSet* dataSet)
{
    if (!m_watchSource) {
        m_watchSource = std::make_unique<TKxDataSource>();
        m_watchLink = std::make_unique<TKxLocateWatchLink>(this);
    }
    m_watchSource->SetDataSet(dataSet);
    // The link is attached only once rebound; before that, the edit is still bound to the original
    // field itself.
    if (m_religado) {
        m_watchLink->SetDataSource(m_watchSource.get());
        AtualizaVirtual();
    }
}

TKxClientDataSet* TKxLocateCode::DataSetOriginal() const
{
    // The watched set first, then the original source saved by Religa, then the edit's own source.
    if (m_watchSource && m_watchSource->DataSet())
        return m_watchSource->DataSet();
    if (m_religado)
        return m_origSource ? m_origSource->DataSet() : nullptr;
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

// The edit leaves the design-time column for the auxiliary one; the key
// column keeps being watched and written.
void TKxLocateCode::Religa()
{
    if (m_religado || !DataSource() || DataField().trimmed().isEmpty())
        return;
    // SetDataSource and SetDataField fire data events; m_religando keeps DataChange and
    // OriginalMudou from acting on them.
    m_religando = true;
    m_origSource = DataSource();
    m_origField = DataField().trimmed();
    if (!m_watchSource) {
        m_watchSource = std::make_unique<TKxDataSource>();
        m_watchLink = std::make_unique<TKxLocateWatchLink>(this);
    }
    if (!m_watchSource->DataSet())
        m_watchSource->SetDataSet(m_origSource->DataSet());
    // m_auxSource exists here, since AbreCache creates it before calling Religa.
    SetDataSource(m_auxSource.get());
    SetDataField(m_auxDataSet->Fields(0)->FieldName());
    m_religado = true;
    m_watchLink->SetDataSource(m_watchSource.get());
    m_religando = false;
}

void TKxLocateCode::OriginalMudou(TKxField* field)
{
    // m_escrevendoChave is set while EscreveChaveOriginal writes the key, so that write does not
    // trigger a re-read of itself.
    if (!m_religado || m_religando || m_escrevendoChave)
        return;
    // Changes of other fields are ignored; a null field passes.
    if (field && field->FieldName().compare(m_origField, Qt::CaseInsensitive) != 0)
        return;
    KxProtege([&] {
        AtualizaVirtual();
    });
}

// The virtual value of the original record's key, into the auxiliary row.
void TKxLocateCode::AtualizaVirtual()
{
    if (!m_religado || !m_auxDataSet || !m_auxDataSet->Active())
        return;
    TKxClientDataSet* original = DataSetOriginal();
    TKxField* keyField = original && original->Active() ? original->FindField(m_origField) : nullptr;
    QVariant shown;
    // Looked up by the key column explicitly; shown stays null when the key is null or no row has
    // it.
    if (keyField && !keyField->IsNull() && LocalizaPor(keyField->Value(), LocateKeyField()))
        shown = m_cache->FieldByName(LocateVirtualField.trimmed())->Value();
    TKxField* virtualField = m_auxDataSet->Fields(0);
    // An unchanged value is not written, so the auxiliary set is not put into edit for nothing.
    const bool same = (shown.isNull() && virtualField->IsNull())
                      || (!shown.isNull() && !virtualField->IsNull() && virtualField->Value() == shown);
    if (!same) {
        m_religando = true;
        try {
            if (m_auxDataSet->State() == dsBrowse)
                m_auxDataSet->Edit();
            if (shown.isNull())
                virtualField->Clear();
            else
                virtualField->SetValue(shown);
            m_auxDataSet->Post();
            m_auxDataSet->MergeChangeLog();
        } catch (...) {
            m_religando = false;
            throw;
        }
        m_religando = false;
    }
    m_found = false;
    // The edit is now bound to the auxiliary column, so Localiza looks up the virtual value and
    // refreshes the description.
    Localiza();
}

void TKxLocateCode::EscreveChaveOriginal()
{
    if (!m_religado)
        return;
    TKxClientDataSet* original = DataSetOriginal();
    TKxField* keyField = original && original->Active() ? original->FindField(m_origField) : nullptr;
    if (!keyField)
        return;
    // When nothing is found the key is null, and the original key is cleared.
    const QVariant key = Encontrado() ? m_cache->FieldByName(LocateKeyField())->Value() : QVariant();
    const bool same = (key.isNull() && keyField->IsNull())
                      || (!key.isNull() && !keyField->IsNull() && keyField->Value() == keyField->Coerce(key));
    if (same)
        return;
    // Only a browsing record reached through the saved source is put into edit; a record left in
    // neither edit nor insert is not written.
    if (original->State() == dsBrowse && m_origSource && m_origSource->DataSet() == original)
        m_origSource->Edit();
    if (original->State() != dsEdit && original->State() != dsInsert)
        return;
    m_escrevendoChave = true;
    try {
        if (key.isNull())
            keyField->Clear();
        else
            keyField->SetValue(key);
    } catch (...) {
        m_escrevendoChave = false;
        throw;
    }
    m_escrevendoChave = false;
}

void TKxLocateCode::LimpaCache()
{
    m_found = false;
    // EmptyDataSet keeps the columns, so the next look-up queries again under the new filter.
    if (m_cache->Active())
        m_cache->EmptyDataSet();
    if (GetField() && !LocateTable.trimmed().isEmpty() && !m_searchFields.trimmed().isEmpty())
        Localiza();
}

void TKxLocateCode::AppendToCache(TKxDataSet* query)
{
    m_cache->Append();
    // Columns are copied by position; the cache and the query share the column list of SelectSql.
    for (int i = 0; i < m_cache->FieldCount() && i < query->FieldCount(); ++i)
        m_cache->Fields(i)->SetValue(query->Fields(i)->Value());
    m_cache->Post();
    m_cache->MergeChangeLog();
}

bool TKxLocateCode::LocalizaPor(const QVariant& value, const QString& columnName)
{
    PreparaCache();
    m_found = false;
    if (IsEmptyValue(value))
        return false;
    const QString column = columnName.isEmpty() ? KeyOrVirtualColumn() : columnName;
    TKxField* cacheField = m_cache->FieldByName(column);
    // Example: for an integer key, "abc" fails Coerce and matches nothing without a query.
    QVariant typed = value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
    try {
        typed = cacheField->Coerce(typed);
    } catch (const EKxError&) {
        // Text that cannot be a key of this type matches no row.
        return false;
    }
    // The cache is tried first, and the database only on a miss; a failing query is shown as a
    // message and counts as not found.
    if (m_cache->Locate(column, typed, loCaseInsensitive)) {
        m_found = true;
        return true;
    }

    TKxDataSet query;
    query.Name = objectName();
    query.SetConnection(LookupConnection());
    try {
        // The column is a name checked by CheckProperties; the value is bound as a parameter.
        query.SetCommandText(SelectSql() + QStringLiteral(" Where ") + column + QStringLiteral(" = :VALOR")
                             + AndWhere(m_where));
        query.SetParamByName(QStringLiteral("VALOR"), typed);
        query.Open();
    } catch (const EKxError& e) {
        Mensagem(e.Message());
        return false;
    }
    if (query.IsEmpty())
        return false;
    AppendToCache(&query);
    m_found = true;
    return true;
}

bool TKxLocateCode::LocalizaValor(const QVariant& value)
{
    return LocalizaPor(value);
}

bool TKxLocateCode::Localiza()
{
    TKxField* field = GetField();
    // Re-entry during a look-up answers true, so the caller does not treat it as not found.
    if (!field || m_looking)
        return true;
    m_looking = true;
    bool found = false;
    try {
        // A virtual edit not yet rebound is rebound by PreparaCache, after which the bound field
        // is the auxiliary column.
        if (UsaVirtual() && !m_religado) {
            PreparaCache();
            field = GetField();
        }
        found = field && LocalizaPor(field->Value());
    } catch (...) {
        // m_looking is reset on an exception too, or every later look-up would be skipped.
        m_looking = false;
        throw;
    }
    m_looking = false;
    AtualizaDescricao(found);
    return found;
}

bool TKxLocateCode::Encontrado() const
{
    // A found row is the cache's current row, which FieldByName and the description read.
    return m_found && m_cache->Active() && !m_cache->IsEmpty();
}

TKxField* TKxLocateCode::FieldByName(const QString& name) const
{
    if (!m_cache->Active())
        return m_cache->FieldByName(name.trimmed()); // the data set's own error
    // With nothing found, the blank row answers, so callers read nulls rather than a row left from
    // an earlier look-up.
    return Encontrado() ? m_cache->FieldByName(name.trimmed()) : m_emptyRow->FieldByName(name.trimmed());
}

void TKxLocateCode::AtualizaDescricao(bool found)
{
    if (found && Encontrado()) {
        m_subEdit->setText(m_cache->FieldByName(LocateDisplayField())->AsString());
        return;
    }
    TKxField* field = GetField();
    if (!field || IsEmptyValue(field->Value()))
        m_subEdit->clear();
    else
        m_subEdit->setText(ValidMessage().isEmpty() ? kNaoLocalizada : ValidMessage());
}

// --- writing the bound field

void TKxLocateCode::SetValorCampo(const QVariant& value)
{
    TKxField* field = GetField();
    if (!field)
        return;
    TKxClientDataSet* dataSet = field->DataSet();
    // The data set is put into edit only when the source allows AutoEdit and the set is browsing.
    if (DataSource() && DataSource()->AutoEdit && dataSet->State() == dsBrowse)
        DataSource()->Edit();
    if (value.isNull() || !value.isValid())
        field->Clear();
    else
        field->SetValue(value);
}

void TKxLocateCode::SetValorRetorno(const QVariant& value)
{
    g_valorRetornoCadastro = value;
}

QVariant TKxLocateCode::ValorRetornoCadastro()
{
    return g_valorRetornoCadastro;
}

// --- description search

bool TKxLocateCode::BuscaDescricaoCache(const QString& text)
{
    // Both sides are folded the same way: "sao paulo" matches a cell "São Paulo ".
    const QString wanted = Dobrado(text);
    if (m_cache->IsEmpty())
        return false;
    // The bookmark is restored only on a miss; on a match the cache stays on that row, which is
    // the found row.
    const TKxBookmark before = m_cache->GetBookmark();
    // The description columns, then a text key: a unit is found by "UN" as by "Unidade".
    QStringList columns = SearchFieldList();
    // A text key is compared as well, so a unit can be typed by its code.
    if (TKxField* key = m_cache->FindField(KeyOrVirtualColumn()); key && key->DataType() == ftString)
        columns << KeyOrVirtualColumn();
    for (const QString& column : columns) {
        TKxField* field = m_cache->FindField(column);
        if (!field)
            continue;
        for (m_cache->First(); !m_cache->Eof(); m_cache->Next()) {
            if (Dobrado(field->AsString()) == wanted) {
                m_found = true;
                return true;
            }
        }
    }
    m_cache->GotoBookmark(before);
    return false;
}

int TKxLocateCode::BuscaDescricaoTabela(const QString& text)
{
    TKxField* keyField = m_cache->FindField(KeyOrVirtualColumn());
    const bool textKey = keyField && keyField->DataType() == ftString;
    // A name without regard to case or accents (the database's UTF8 collation);
    // a column of another character set falls back to the upper-case match.
    for (const bool semAcento : {true, false}) {
        QStringList conditions;
        for (const QString& column : SearchFieldList()) {
            conditions << (semAcento ? QStringLiteral("Trim(") + column + QStringLiteral(") Collate UNICODE_CI_AI = ") + Parametro("DESCRICAO")
                                     : QStringLiteral("Upper(Trim(") + column + QStringLiteral(")) = ")
                                           + Parametro("DESCRICAOUPPER"));
        }
        if (textKey)
            conditions << QStringLiteral("Upper(Trim(") + KeyOrVirtualColumn() + QStringLiteral(")) = ")
                              + Parametro("DESCRICAOUPPER");
        TKxDataSet query;
        query.Name = objectName();
        query.SetConnection(LookupConnection());
        query.SetCommandText(SelectSql() + QStringLiteral(" Where (") + conditions.join(QStringLiteral(" or "))
                             + QLatin1Char(')') + AndWhere(m_where));
        if (semAcento)
            query.SetParamByName(QStringLiteral("DESCRICAO"), text.trimmed());
        // DESCRICAOUPPER is bound only in the statements that use it: a text key, or the second
        // pass.
        if (textKey || !semAcento)
            query.SetParamByName(QStringLiteral("DESCRICAOUPPER"), text.trimmed().toUpper());
        try {
            query.Open();
        } catch (const EKxError&) {
            // Also a text longer than the columns: no row has it.
            continue;
        }
        if (query.IsEmpty())
            return 0;
        AppendToCache(&query);
        m_found = true;
        // Only the query's current row joins the cache; the count tells the caller how many rows
        // matched.
        return query.RecordCount();
    }
    return 0;
}

namespace kxlocatecode {

// The key of the one row a query finds, which joins the look-up's cache; an
// invalid variant when it finds none, several, or cannot run on this table.
QVariant ChaveDaUnicaLinha(TKxDataSet& query, TKxClientDataSet* cache, const QString& column)
{
    try {
        query.Open();
    } catch (const EKxError&) {
        return QVariant();
    }
    // Only a code that names one row: "1" between "01" and "001" is no answer.
    if (query.IsEmpty() || query.RecordCount() != 1)
        return QVariant();
    // The key is read before the row is copied into the cache, which then stands on the row it
    // just appended.
    const QVariant key = query.FieldByName(column)->Value();
    cache->Append();
    for (int i = 0; i < cache->FieldCount() && i < query.FieldCount(); ++i)
        cache->Fields(i)->SetValue(query.Fields(i)->Value());
    cache->Post();
    cache->MergeChangeLog();
    return key;
}

// The stored key of a text code typed otherwise ("00" for the situation
// "000", "un" for "UN"), when exactly one row of the look-up has it; an
// invalid variant when none. The row found joins the look-up's cache.
QVariant CodigoComoDigitado(TKxLocateCode* edit, const QString& typed)
{
    TKxClientDataSet* cache = edit->GetDataSet();
    const QString column = edit->LocateKeyField();
    // Only a text key is retried; a numeric key typed with zeros already matches through Coerce.
    TKxField* keyField = cache && cache->Active() ? cache->FindField(column) : nullptr;
    const QString code = typed.trimmed();
    if (!keyField || keyField->DataType() != ftString || code.isEmpty())
        return QVariant();
    TKxDataSet query;
    query.Name = edit->objectName();
    query.SetConnection(edit->LookupConnection());
    if (SoDigitos(code)) {
        // Both sides lose their leading zeros: typed "0001" finds a stored "01" or "001", and "00"
        // finds "000".
        query.SetCommandText(edit->SelectSql() + QStringLiteral(" Where Trim(Leading '0' From Trim(") + column
                             + QStringLiteral(")) = ") + Parametro("CODIGO") + AndWhere(edit->LocateWhere()));
        query.SetParamByName(QStringLiteral("CODIGO"), SemZerosAEsquerda(code));
    } else {
        // A code with letters is matched in upper case, so "un" finds "UN".
        query.SetCommandText(edit->SelectSql() + QStringLiteral(" Where Upper(Trim(") + column
                             + QStringLiteral(")) = ") + Parametro("CODIGO") + AndWhere(edit->LocateWhere()));
        query.SetParamByName(QStringLiteral("CODIGO"), code.toUpper());
    }
    return ChaveDaUnicaLinha(query, cache, column);
}

// A municipality typed by its IBGE code: the register keeps keys of its own for
// a few (São Paulo's is 1), so seven digits that are no key are looked for in
// the table's IBGE column, where it has one.
QVariant CodigoIbge(TKxLocateCode* edit, const QString& typed)
{
    TKxClientDataSet* cache = edit->GetDataSet();
    const QString code = typed.trimmed();
    // Only exactly seven digits are tried. The CODIBGE column is named directly, so on a table
    // without it the query fails and ChaveDaUnicaLinha answers invalid.
    if (!cache || !cache->Active() || code.size() != 7 || !SoDigitos(code))
        return QVariant();
    TKxDataSet query;
    query.Name = edit->objectName();
    query.SetConnection(edit->LookupConnection());
    query.SetCommandText(edit->SelectSql() + QStringLiteral(" Where Trim(CODIBGE) = ") + Parametro("CODIGO")
                         + AndWhere(edit->LocateWhere()));
    query.SetParamByName(QStringLiteral("CODIGO"), code);
    return ChaveDaUnicaLinha(query, cache, edit->LocateKeyField());
}

} // namespace kxlocatecode

QString TKxLocateCode::ColumnTitles() const
{
    QStringList parts;
    parts << QStringLiteral("Codigo \"Código\",Descricao \"Descrição\"");
    parts << LocateDisplayField();
    if (!LocateColumnGrid.trimmed().isEmpty())
        parts << LocateColumnGrid.trimmed();
    parts << SearchFieldList().join(QLatin1Char(','));
    return parts.join(QLatin1Char(','));
}

void TKxLocateCode::BuscaDescricao(bool fromF11)
{
    CheckProperties();
    PreparaCache();
    const QString text = fromF11 ? QString() : m_subEdit->text().trimmed();
    // From F11 the sub-edit is emptied and the search form opens without a text.
    if (fromF11) {
        m_subEdit->clear();
    } else {
        // An emptied description falls back to looking up the code itself.
        if (text.isEmpty()) {
            Localiza();
            return;
        }
        // The sub-edit shows the description of the current code: nothing to search.
        if (Encontrado() && text.compare(m_cache->FieldByName(LocateDisplayField())->AsString().trimmed(),
                                         Qt::CaseInsensitive) == 0)
            return;
        if (BuscaDescricaoCache(text)) {
            AtualizaDescricao(true);
            SetValorCampo(m_cache->FieldByName(KeyOrVirtualColumn())->Value());
            RunExitHandling();
            return;
        }
        // A row found in the table joins the cache; the search below would find
        // it there under its description, so it is taken at once.
        if (BuscaDescricaoTabela(text) > 0) {
            AtualizaDescricao(true);
            SetValorCampo(m_cache->FieldByName(KeyOrVirtualColumn())->Value());
            RunExitHandling();
            return;
        }
        // No match: the field is cleared and the search form below opens with the typed text.
        SetValorCampo(QVariant());
        // Clearing the field emptied the sub-edit; the typed text is what the
        // search below resolves.
        m_subEdit->setText(text);
    }

    if (BeforeSearch)
        BeforeSearch(this);
    // The sub-edit gets the message the search shows when nothing matches.
    m_subEdit->SetValidMessage(ValidMessage().isEmpty() ? kNaoLocalizada + QLatin1Char('!') : ValidMessage());
    TFindCode find;
    find.FieldFind = m_subEdit.data();
    find.QueryUse = m_cache.get();
    find.FieldReturn = this;
    find.Connection = LookupConnection();
    find.TableUse = LocateTable.trimmed();
    find.FieldTable = LocateDisplayField();
    find.ColumnTable = ColumnNamesOf(LocateColumnGrid);
    find.ColumnTitles = ColumnTitles();
    // With a virtual column the edit holds that column, so the search hands it back.
    find.PKTable = KeyOrVirtualColumn();
    find.AliasPk = LocateKeyFieldAlias;
    find.AfterSetField = AfterSetField;
    find.Where = m_where.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + m_where;
    find.Executa();
    // The search form has written the chosen code; exit handling then looks it up and writes the
    // key back.
    RunExitHandling();
}

void TKxLocateCode::RunExitHandling()
{
    // A value chosen in the look-up is the user's input of this field.
    KxMarcaDigitado(this);
    Localiza();
    // Written after Localiza, so Encontrado reflects the new code and not the old one.
    EscreveChaveOriginal();
}

// --- register screen in capture mode

void TKxLocateCode::ConsultaCadastro()
{
    // Cleared first, so a value left by an earlier capture is not taken as this one's answer.
    SetValorRetorno(QVariant());
    m_subEdit->SetCapturando(true);
    QAction* action = GetLocateAction();
    // The form launcher shows the screen modally for this hint; it is cleared
    // afterwards so that the menu keeps opening the screen as usual.
    const bool modal = action && action->isEnabled();
    try {
        if (modal) {
            action->setToolTip(QStringLiteral("MODAL"));
            m_subEdit->Captioned()->RunAction();
        }
    } catch (...) {
        if (modal)
            action->setToolTip(QString());
        m_subEdit->SetCapturando(false);
        throw;
    }
    if (modal)
        action->setToolTip(QString());
    m_subEdit->SetCapturando(false);

    const QVariant key = ValorRetornoCadastro();
    if (key.isNull() || !key.isValid())
        return;
    // With a virtual column, the returned key is turned into that column's value through the
    // cache, and it is written only when found.
    if (!LocateVirtualField.trimmed().isEmpty()) {
        if (LocalizaPor(key, LocateKeyField()))
            SetValorCampo(m_cache->FieldByName(LocateVirtualField.trimmed())->Value());
    } else {
        SetValorCampo(key);
    }
    RunExitHandling();
}

// --- the edit's own steps

void TKxLocateCode::DataChange()
{
    TKxDBEdit::DataChange();
    // Skipped during the edit's own look-ups and rebinding, and when the table or search fields
    // are not set.
    if (m_looking || m_religando || LocateTable.trimmed().isEmpty() || m_searchFields.trimmed().isEmpty())
        return;
    TKxField* field = GetField();
    if (!field || !field->DataSet()->Active())
        return;
    KxProtege([&] {
        Localiza();
    });
}

void TKxLocateCode::BeforeExit()
{
    TKxDBEdit::BeforeExit();
    if (GetIgnorarSaida())
        return;
    TKxField* field = GetField();
    if (!field)
        return;
    // An empty code clears the description and the original key, and leaves without an error.
    if (IsEmptyValue(field->Value())) {
        // A blank code is left for where the user sent the focus: taking it
        // back to the description afterwards put the next typed field (a
        // date) into the description and scrolled the form sideways. The
        // description is a click or the look-up away.
        m_found = false;
        AtualizaDescricao(false);
        EscreveChaveOriginal();
        return;
    }
    if (BeforeSearch)
        BeforeSearch(this);
    bool found = Localiza();
    // Retries apply only without a virtual column: first the code as the user types it, then a
    // seven-digit IBGE code.
    if (!found && !UsaVirtual()) {
        // The code as the user types it: the stored one takes its place.
        QVariant stored = kxlocatecode::CodigoComoDigitado(this, field->AsString());
        if (!stored.isValid() || stored.isNull())
            stored = kxlocatecode::CodigoIbge(this, field->AsString());
        if (stored.isValid() && !stored.isNull()) {
            SetValorCampo(stored);
            found = Localiza();
        }
    }
    EscreveChaveOriginal();
    // The focus stays for the user to correct what was typed, and is told why.
    if (!found)
        throw EKxError(MensagemNaoEncontrado(field->AsString().trimmed()));
}

QString TKxLocateCode::MensagemNaoEncontrado(const QString& typed) const
{
    if (!ValidMessage().trimmed().isEmpty())
        return ValidMessage();
    return QStringLiteral("Nada encontrado para \"%1\".").arg(typed);
}

void TKxLocateCode::UpdateData()
{
    // Longer than the column: no row has such a code. The text stays as typed.
    TKxField* field = GetField();
    const QString typed = text().trimmed();
    // Example: a text column of size 6 and "1234567" typed fail here, before the base class writes
    // the value to the field.
    if (field && field->DataType() == ftString && field->Size() > 0 && typed.size() > field->Size())
        throw EKxError(MensagemNaoEncontrado(typed));
    TKxDBEdit::UpdateData();
}

void TKxLocateCode::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+F11 opens the register only when an action is set; plain F11 opens the quick search.
    // The key is accepted either way, so the base edit never sees F11.
    if (event->key() == Qt::Key_F11) {
        KxProtege([&] {
            if (event->modifiers() & Qt::ControlModifier) {
                if (GetLocateAction())
                    ConsultaCadastro();
            } else {
                ConsultaRapida();
            }
        });
        event->accept();
        return;
    }
    TKxDBEdit::keyPressEvent(event);
}

void TKxLocateCode::contextMenuEvent(QContextMenuEvent* event)
{
    // The edit's own menu replaces the line edit's standard one.
    m_menu->exec(event->globalPos());
}

// --- layout

void TKxLocateCode::PlaceSubControls()
{
    if (!m_subEdit || !m_button)
        return;
    // setParent hides a widget; FollowState at the end shows it again as the edit's visibility
    // requires.
    if (m_subEdit->parentWidget() != parentWidget())
        m_subEdit->setParent(parentWidget());
    if (m_button->parentWidget() != parentWidget())
        m_button->setParent(parentWidget());
    const QRect r = geometry();
    // The drop-down button sits 1 pixel right of the edit, 11 wide and as tall as the edit.
    m_button->setGeometry(r.x() + r.width() + 1, r.y(), 11, r.height());
    const int gap = EspacoBotao();
    if (m_pegada.isValid()) {
        // The rest of the cell, beside the code.
        const int x = r.x() + r.width() + gap;
        // The register screen's button, when there is one, still within the cell.
        QToolButton* cadastro = m_subEdit->Captioned()->Button();
        const int botao = m_subEdit->Action() && cadastro ? cadastro->width() + 3 : 0;
        // Example: a cell at x 10 and 300 wide (right 309), a code 70 wide and gap g with no
        // register button: the description starts at 80+g and is 230-g wide.
        m_subEdit->setGeometry(x, r.y(), qMax(0, m_pegada.right() + 1 - x - botao), r.height());
    } else {
        // Outside a cell, the description keeps its own width and is centred on the edit
        // vertically.
        m_subEdit->move(r.x() + r.width() + gap, r.y() + (r.height() - m_subEdit->height()) / 2);
    }
    FollowState();
}

void TKxLocateCode::FollowState()
{
    if (!m_subEdit || !m_button)
        return;
    m_subEdit->setEnabled(isEnabled());
    m_button->setEnabled(isEnabled());
    // The button inside the edit gives way to the drop-down button beside it.
    if (auto* consulta = findChild<QToolButton*>(kxlocatecode::kAcaoConsulta, Qt::FindDirectChildrenOnly)) {
        consulta->setGeometry(width() - kxlocatecode::kLarguraConsulta - 1, 1, kxlocatecode::kLarguraConsulta,
                              qMax(0, height() - 2));
        consulta->setVisible(!m_showButtonSearch);
        consulta->setEnabled(isEnabled());
        // The text margin follows the in-edit button: reserved while it shows, given back when the
        // drop-down button replaces it.
        const int margem = m_showButtonSearch ? 0 : kxlocatecode::kLarguraConsulta;
        if (textMargins().right() != margem)
            setTextMargins(0, 0, margem, 0);
    }
    m_subEdit->setLayoutDirection(layoutDirection());
    if (parentWidget()) {
        // The companions follow the edit's own visibility within the parent, so hiding the edit
        // hides them as well.
        const bool visible = isVisibleTo(parentWidget());
        m_subEdit->setVisible(visible);
        m_button->setVisible(visible && m_showButtonSearch);
    }
}

void TKxLocateCode::moveEvent(QMoveEvent* event)
{
    TKxDBEdit::moveEvent(event);
    // The cell follows a move unless the move is the edit's own fitting inside it, which
    // m_ajustando marks.
    if (m_pegada.isValid() && !m_ajustando)
        m_pegada.moveTopLeft(pos());
    PlaceSubControls();
}

void TKxLocateCode::resizeEvent(QResizeEvent* event)
{
    TKxDBEdit::resizeEvent(event);
    if (!m_ajustando) {
        // A resize from the layout hands over the whole cell; AjustaAPegada then narrows the code,
        // with m_ajustando set so that resize is not taken for a new cell.
        if (NoLayout()) {
            // The layout handed the whole cell: the code keeps its width, the description the rest.
            m_pegada = geometry();
            AjustaAPegada();
        } else {
            m_pegada = QRect();
        }
    }
    PlaceSubControls();
}

void TKxLocateCode::SetPegada(const QRect& pegada)
{
    m_ajustando = true;
    setGeometry(pegada);
    m_ajustando = false;
    m_pegada = pegada;
    AjustaAPegada();
    PlaceSubControls();
}

void TKxLocateCode::AjustaAPegada()
{
    constexpr int codigoMinimo = 40;
    // Example: a cell 300 wide with a gap of 10 leaves livre 190, so a code width of 70 stays 70.
    // A cell 120 wide leaves livre 10, so the code drops to the minimum of 40.
    const int livre = m_pegada.width() - EspacoBotao() - kxlocatecode::DescricaoMinima;
    const int codigo = qMax(qMin(codigoMinimo, m_pegada.width()), qMin(m_larguraCodigo, livre));
    m_ajustando = true;
    resize(codigo, m_pegada.height());
    m_ajustando = false;
    // A width the screen fixed is the code's own: the description goes beside it.
    if (width() == m_pegada.width() && codigo != width())
        m_pegada = QRect();
}

void TKxLocateCode::showEvent(QShowEvent* event)
{
    TKxDBEdit::showEvent(event);
    FollowState();
}

void TKxLocateCode::hideEvent(QHideEvent* event)
{
    TKxDBEdit::hideEvent(event);
    FollowState();
}

void TKxLocateCode::changeEvent(QEvent* event)
{
    TKxDBEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::LayoutDirectionChange)
        FollowState();
}

bool TKxLocateCode::event(QEvent* event)
{
    const bool result = TKxDBEdit::event(event);
    // A new parent needs the companions moved onto it and placed again.
    if (event->type() == QEvent::ParentChange)
        PlaceSubControls();
    // Hidden or shown before its window ever shows, the edit gets no hide or show event.
    else if (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent)
        FollowState();
    return result;
}

// --- quick search popup (the drop-down button)

QString TKxLocateCode::PesquisaRapidaSql() const
{
    const QString alias = LocateKeyFieldAlias.trimmed();
    // Example: display NOME, key PK_X and no alias give "SELECT NOME, PK_X as Codigo  FROM T ".
    QString sql = QStringLiteral("SELECT ") + LocateDisplayField() + QStringLiteral(", ") + KeyOrVirtualColumn()
                  + (alias.isEmpty() ? QStringLiteral(" as Codigo ") : QLatin1Char(' ') + alias)
                  + QStringLiteral("  FROM ") + LocateTable.trimmed() + QLatin1Char(' ');
    if (!m_where.trimmed().isEmpty())
        sql += QStringLiteral("WHERE ") + m_where;
    return sql;
}

TmanLocateSearch* TKxLocateCode::AbrePesquisaRapida()
{
    CheckProperties();
    // The alias is pasted into the SQL as well, so it is checked like the other names.
    if (!LocateKeyFieldAlias.trimmed().isEmpty())
        CheckIdentifier(LocateKeyFieldAlias, objectName());
    if (BeforeSearch)
        BeforeSearch(this);
    // Only one popup is open per edit; the earlier one is deleted first.
    delete m_popup.data();
    auto* popup = new TmanLocateSearch;
    m_popup = popup;
    // The popup spans the code, the description and 12 pixels more.
    const int width = this->width() + m_subEdit->width() + 12;
    const QRect edit(mapToGlobal(QPoint(0, 0)), size());
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    popup->setGeometry(TmanLocateSearch::Posicao(edit, width, screen ? screen->availableGeometry() : QRect()));
    // The popup can outlive the edit; the QPointer makes a late choice do nothing.
    QPointer<TKxLocateCode> self = this;
    popup->OnEscolha = [self](const QString& key) {
        if (self)
            self->PesquisaRapidaEscolhida(key);
    };
    popup->show();
    const QString alias = LocateKeyFieldAlias.trimmed();
    try {
        popup->Executa(PesquisaRapidaSql(), LocateDisplayField(), m_subEdit->text().trimmed(),
                       alias.isEmpty() ? QStringLiteral("Codigo") : alias, TKxConnection::GetDefault());
    } catch (...) {
        // A failing search closes the popup before the error goes on.
        popup->close();
        throw;
    }
    popup->activateWindow();
    return popup;
}

void TKxLocateCode::PesquisaRapidaEscolhida(const QString& key)
{
    // A blank choice changes nothing; otherwise the trimmed key is written, then looked up like a
    // typed code.
    if (key.trimmed().isEmpty())
        return;
    SetValorCampo(key.trimmed());
    RunExitHandling();
}

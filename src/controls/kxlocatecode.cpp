#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxmessages.h"
#include "fbstatement.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace kxlocatecode {

QVariant g_valorRetornoCadastro;

const QString kNaoLocalizada = QStringLiteral("INFORMAÇÃO NÃO LOCALIZADA");

bool IsEmptyValue(const QVariant& value)
{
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
    return where.trimmed().isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')');
}

} // namespace kxlocatecode

using namespace kxlocatecode;

TKxLocateCode::TKxLocateCode(QWidget* parent)
    : TKxDBEdit(parent)
    , m_cache(std::make_unique<TKxClientDataSet>())
    , m_emptyRow(std::make_unique<TKxClientDataSet>())
{
    m_cache->Name = QStringLiteral("Cache");
    resize(70, height());

    m_subEdit = new TKXBoundEdit(this);
    m_subEdit->setFocusPolicy(Qt::ClickFocus);
    m_subEdit->SetCaptionPosition(lpRight);
    m_subEdit->SetCaptionSpace(0);
    m_subEdit->resize(250, m_subEdit->height());
    m_subEdit->OnExit = [this](QWidget*) { BuscaDescricao(false); };

    m_button = new QToolButton(parentWidget());
    m_button->setAutoRaise(true);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFixedWidth(11);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] {
        try {
            if (BeforeSearch)
                BeforeSearch(this);
            ConsultaRapida();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });

    m_menu = new QMenu(this);
    m_actRapida = m_menu->addAction(QStringLiteral("Consulta Rápida"));
    m_actRapida->setShortcut(QKeySequence(Qt::Key_F11));
    m_actCadastro = m_menu->addAction(QStringLiteral("Consulta Cadastro"));
    m_actCadastro->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    m_actCadastro->setEnabled(false);
    m_actCadastro->setVisible(false);
    connect(m_actRapida, &QAction::triggered, this, [this] {
        try {
            ConsultaRapida();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    connect(m_actCadastro, &QAction::triggered, this, [this] {
        try {
            ConsultaCadastro();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    PlaceSubControls();
}

TKxLocateCode::~TKxLocateCode()
{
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
    const QStringList fields = SearchFieldList();
    return fields.isEmpty() ? QString() : fields.first();
}

QString TKxLocateCode::LocateKeyField() const
{
    if (!m_keyField.trimmed().isEmpty())
        return m_keyField.trimmed();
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
    m_subEdit->resize(value, m_subEdit->height());
    PlaceSubControls();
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
    if (!LocateVirtualField.trimmed().isEmpty() && m_keyField.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Quando se está utilizando LocateVirtualField é necessário Informar o LocateKeyField. %1.")
                           .arg(name));
    if (LocateKeyField().isEmpty())
        throw EKxError(QStringLiteral("Corrija a propriedade DataField. %1.").arg(name));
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
    columns << LocateKeyField();
    if (!LocateListFields.trimmed().isEmpty())
        columns << LocateListFields.trimmed();
    columns << SearchFieldList().join(QLatin1Char(','));
    QString list = columns.join(QLatin1Char(','));
    while (list.contains(QLatin1String(",,")))
        list.replace(QLatin1String(",,"), QLatin1String(","));
    const QString virtualField = LocateVirtualField.trimmed();
    if (!virtualField.isEmpty()) {
        bool listed = false;
        for (const QString& c : list.split(QLatin1Char(',')))
            listed = listed || c.trimmed().compare(virtualField, Qt::CaseInsensitive) == 0;
        if (!listed)
            list += QLatin1Char(',') + virtualField;
    }
    return QStringLiteral("Select ") + list + QStringLiteral(" From ") + LocateTable.trimmed();
}

TKxConnection* TKxLocateCode::LookupConnection() const
{
    if (TKxField* field = GetField()) {
        if (auto* dataSet = dynamic_cast<TKxDataSet*>(field->DataSet()); dataSet && dataSet->Connection())
            return dataSet->Connection();
    }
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
    m_emptyRow->Append();
    m_emptyRow->Post();
    m_found = false;
    m_cacheConnection = connection;
}

void TKxLocateCode::LimpaCache()
{
    m_found = false;
    if (m_cache->Active())
        m_cache->EmptyDataSet();
    if (GetField() && !LocateTable.trimmed().isEmpty() && !m_searchFields.trimmed().isEmpty())
        Localiza();
}

void TKxLocateCode::AppendToCache(TKxDataSet* query)
{
    m_cache->Append();
    for (int i = 0; i < m_cache->FieldCount() && i < query->FieldCount(); ++i)
        m_cache->Fields(i)->SetValue(query->Fields(i)->Value());
    m_cache->Post();
    m_cache->MergeChangeLog();
}

bool TKxLocateCode::LocalizaPor(const QVariant& value)
{
    if (!m_cache->Active() || m_cacheConnection != LookupConnection())
        AbreCache();
    m_found = false;
    if (IsEmptyValue(value))
        return false;
    const QString column = KeyOrVirtualColumn();
    TKxField* cacheField = m_cache->FieldByName(column);
    QVariant typed = value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value;
    try {
        typed = cacheField->Coerce(typed);
    } catch (const EKxError&) {
        // Text that cannot be a key of this type matches no row.
        return false;
    }
    if (m_cache->Locate(column, typed, loCaseInsensitive)) {
        m_found = true;
        return true;
    }

    TKxDataSet query;
    query.Name = objectName();
    query.SetConnection(LookupConnection());
    try {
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
    if (!field || m_looking)
        return true;
    m_looking = true;
    bool found = false;
    try {
        found = LocalizaPor(field->Value());
    } catch (...) {
        m_looking = false;
        throw;
    }
    m_looking = false;
    AtualizaDescricao(found);
    return found;
}

bool TKxLocateCode::Encontrado() const
{
    return m_found && m_cache->Active() && !m_cache->IsEmpty();
}

TKxField* TKxLocateCode::FieldByName(const QString& name) const
{
    if (!m_cache->Active())
        return m_cache->FieldByName(name.trimmed()); // the data set's own error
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
    const QString upper = text.trimmed().toUpper();
    if (m_cache->IsEmpty())
        return false;
    const TKxBookmark before = m_cache->GetBookmark();
    for (const QString& column : SearchFieldList()) {
        TKxField* field = m_cache->FindField(column);
        if (!field)
            continue;
        for (m_cache->First(); !m_cache->Eof(); m_cache->Next()) {
            if (field->AsString().trimmed().toUpper() == upper) {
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
    QStringList conditions;
    for (const QString& column : SearchFieldList())
        conditions << QStringLiteral("Upper(") + column + QStringLiteral(") = :DESCRICAO");
    TKxDataSet query;
    query.Name = objectName();
    query.SetConnection(LookupConnection());
    query.SetCommandText(SelectSql() + QStringLiteral(" Where (") + conditions.join(QStringLiteral(" or "))
                         + QLatin1Char(')') + AndWhere(m_where));
    query.SetParamByName(QStringLiteral("DESCRICAO"), text.trimmed().toUpper());
    query.Open();
    if (query.IsEmpty())
        return 0;
    AppendToCache(&query);
    m_found = true;
    return query.RecordCount();
}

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
    if (!m_cache->Active() || m_cacheConnection != LookupConnection())
        AbreCache();
    const QString text = fromF11 ? QString() : m_subEdit->text().trimmed();
    if (fromF11) {
        m_subEdit->clear();
    } else {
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
        SetValorCampo(QVariant());
        // Clearing the field emptied the sub-edit; the typed text is what the
        // search below resolves.
        m_subEdit->setText(text);
    }

    if (BeforeSearch)
        BeforeSearch(this);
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
    find.PKTable = LocateKeyField();
    find.AliasPk = LocateKeyFieldAlias;
    find.AfterSetField = AfterSetField;
    find.Where = m_where.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + m_where;
    find.Executa();
    RunExitHandling();
}

void TKxLocateCode::RunExitHandling()
{
    Localiza();
}

// --- register screen in capture mode

void TKxLocateCode::ConsultaCadastro()
{
    SetValorRetorno(QVariant());
    m_subEdit->SetCapturando(true);
    QAction* action = GetLocateAction();
    try {
        if (action && action->isEnabled()) {
            // The form launcher shows the screen modally for this hint.
            action->setToolTip(QStringLiteral("MODAL"));
            m_subEdit->Captioned()->RunAction();
        }
    } catch (...) {
        m_subEdit->SetCapturando(false);
        throw;
    }
    m_subEdit->SetCapturando(false);

    const QVariant key = ValorRetornoCadastro();
    if (key.isNull() || !key.isValid())
        return;
    if (!LocateVirtualField.trimmed().isEmpty()) {
        if (LocalizaPor(key))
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
    if (m_looking || LocateTable.trimmed().isEmpty() || m_searchFields.trimmed().isEmpty())
        return;
    TKxField* field = GetField();
    if (!field || !field->DataSet()->Active())
        return;
    try {
        Localiza();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TKxLocateCode::BeforeExit()
{
    TKxDBEdit::BeforeExit();
    if (GetIgnorarSaida())
        return;
    TKxField* field = GetField();
    if (!field)
        return;
    if (IsEmptyValue(field->Value())) {
        m_found = false;
        AtualizaDescricao(false);
        QPointer<TKXBoundEdit> sub = m_subEdit;
        if (sub && sub->isEnabled() && sub->isVisible() && sub->width() > 0)
            QTimer::singleShot(0, sub, [sub] {
                if (sub)
                    sub->setFocus(Qt::OtherFocusReason);
            });
        return;
    }
    if (BeforeSearch)
        BeforeSearch(this);
    if (!Localiza())
        throw EKxAbort();
}

void TKxLocateCode::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        try {
            if (event->modifiers() & Qt::ControlModifier) {
                if (GetLocateAction())
                    ConsultaCadastro();
            } else {
                ConsultaRapida();
            }
        } catch (...) {
            KxShowError(std::current_exception());
        }
        event->accept();
        return;
    }
    TKxDBEdit::keyPressEvent(event);
}

void TKxLocateCode::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}

// --- layout

void TKxLocateCode::PlaceSubControls()
{
    if (!m_subEdit || !m_button)
        return;
    if (m_subEdit->parentWidget() != parentWidget())
        m_subEdit->setParent(parentWidget());
    if (m_button->parentWidget() != parentWidget())
        m_button->setParent(parentWidget());
    const QRect r = geometry();
    m_button->setGeometry(r.x() + r.width() + 1, r.y(), 11, r.height());
    const int gap = m_showButtonSearch ? 12 : 5;
    m_subEdit->move(r.x() + r.width() + gap, r.y() + (r.height() - m_subEdit->height()) / 2);
    FollowState();
}

void TKxLocateCode::FollowState()
{
    if (!m_subEdit || !m_button)
        return;
    m_subEdit->setEnabled(isEnabled());
    m_button->setEnabled(isEnabled());
    m_subEdit->setLayoutDirection(layoutDirection());
    if (parentWidget()) {
        const bool visible = isVisibleTo(parentWidget());
        m_subEdit->setVisible(visible);
        m_button->setVisible(visible && m_showButtonSearch);
    }
}

void TKxLocateCode::moveEvent(QMoveEvent* event)
{
    TKxDBEdit::moveEvent(event);
    PlaceSubControls();
}

void TKxLocateCode::resizeEvent(QResizeEvent* event)
{
    TKxDBEdit::resizeEvent(event);
    PlaceSubControls();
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
    if (event->type() == QEvent::ParentChange)
        PlaceSubControls();
    return result;
}

#include "kxtoolnavigator.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfocusguard.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QAction>
#include <QWidget>

#include <memory>
#include <utility>

namespace KxToolNavigatorImpl {

struct ButtonDef {
    const char* caption;
    const char* hint;
    int imageIndex;
    int tag;
};

// Dividers are the entries without a caption.
const ButtonDef ButtonDefs[] = {
    {"Novo", "Inclui Novo Registro ", 8, kxNavNovo},
    {"Editar", "Edita Registro Corrente", 7, kxNavEditar},
    {"Deletar", "Apagar Registro Corrente", 6, kxNavDeletar},
    {nullptr, nullptr, -1, 0},
    {"Gravar", "Grava Registro Corrente", 5, kxNavGravar},
    {"Cancelar", "Cancela situação corrente do registro", 4, kxNavCancelar},
    {nullptr, nullptr, -1, 0},
    {"Primeiro", "Primeiro registro", 3, 0},
    {"Anterior", "Registro Anterior", 2, 0},
    {"Proximo", "Próximo registro", 1, 0},
    {"Ultimo", "Último registro", 0, 0},
};
constexpr int ButtonTotal = int(sizeof(ButtonDefs) / sizeof(ButtonDefs[0]));

const char* const ImageIndexProperty = "kxImageIndex";

bool IsEditing(const TKxClientDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The data set and its open details, details after their master.
void CollectTree(TKxClientDataSet* root, QVector<TKxClientDataSet*>& tree)
{
    if (!root || tree.contains(root))
        return;
    tree.append(root);
    auto* kx = dynamic_cast<TKxDataSet*>(root);
    if (!kx)
        return;
    for (int i = 0; i < kx->DetailCount(); ++i) {
        TKxDataSet* detail = kx->GetDetail(i);
        if (detail && detail->Active())
            CollectTree(detail, tree);
    }
}

// What a delete needs to put the screen back when the database refuses it:
// a save point of the data set and of each open detail. Unsaved changes made
// before the delete are inside the save point, so they stay as they were.
struct DeleteSnapshot {
    struct Point {
        TKxClientDataSet* dataSet = nullptr;
        QPointer<TKxDataSet> guard;  // details are TKxDataSets; the root is watched by the navigator
        int marker = 0;
    };
    QVector<Point> points;
    TKxBookmark bookmark = 0;

    void Take(TKxClientDataSet* dataSet)
    {
        QVector<TKxClientDataSet*> tree;
        CollectTree(dataSet, tree);
        points.clear();
        for (TKxClientDataSet* ds : std::as_const(tree)) {
            if (!ds->Active())
                continue;
            Point point;
            point.dataSet = ds;
            point.guard = dynamic_cast<TKxDataSet*>(ds);
            point.marker = ds->SavePoint();
            points.append(point);
        }
        bookmark = dataSet->GetBookmark();
    }

    bool Alive(const Point& point) const
    {
        return (point.guard || point.dataSet == points.first().dataSet) && point.dataSet->Active();
    }

    // The database kept the rows: so does the screen, details first.
    void Restore()
    {
        for (int i = points.size() - 1; i >= 0; --i) {
            if (Alive(points[i]))
                points[i].dataSet->SetSavePoint(points[i].marker);
        }
        if (points.isEmpty())
            return;
        TKxClientDataSet* root = points.first().dataSet;
        if (root->Active() && root->BookmarkValid(bookmark) && root->GetBookmark() != bookmark)
            root->GotoBookmark(bookmark);
    }

    void Release()
    {
        for (const Point& point : std::as_const(points)) {
            if (Alive(point))
                point.dataSet->ReleaseSavePoint(point.marker);
        }
        points.clear();
    }
};

} // namespace KxToolNavigatorImpl

// Tells the navigator when a data set it works on is destroyed: a data set
// bound with SetDataSet is no QObject, and a screen may free its data sets
// before its controls.
class TKxToolNavigator::TWatcher final : public TKxDataSetObserver {
public:
    explicit TWatcher(TKxToolNavigator* navigator) : m_navigator(navigator) {}
    void DataSetEvent(TKxClientDataSet*, TKxDataEvent, TKxField*) override {}
    void DataSetDestroyed(TKxClientDataSet* dataSet) override { m_navigator->DataSetDestroyed(dataSet); }

private:
    TKxToolNavigator* m_navigator;
};

QString KxTranslateDeleteError(const QString& message)
{
    const QString upper = message.toUpper();
    const bool refused = (upper.contains(QLatin1String("DELETE ")) && upper.contains(QLatin1String("REFERENCE ")))
                         || upper.contains(QLatin1String("FOREIGN KEY")) || upper.contains(QLatin1String("VIOLA"));
    if (!refused)
        return message;
    QString table;
    const int at = message.indexOf(QLatin1String(", table "));
    if (at >= 0) {
        const QString part = message.mid(at + 9, 50).trimmed();
        const int quote = part.indexOf(QLatin1Char('\''));
        table = quote >= 0 ? QLatin1Char('(') + part.left(quote).trimmed() + QLatin1Char(')') : part;
    }
    return QStringLiteral("Exclusão não permitida! A informação já está sendo utilizada! ") + table;
}

TKxToolNavigator::TKxToolNavigator(QWidget* parent)
    : QToolBar(parent), m_watcher(std::make_unique<TWatcher>(this))
{
    using namespace KxToolNavigatorImpl;
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    for (int i = 0; i < ButtonTotal; ++i) {
        const ButtonDef& def = ButtonDefs[i];
        QAction* action = nullptr;
        if (!def.caption) {
            action = addSeparator();
        } else {
            action = addAction(QString::fromUtf8(def.caption));
            action->setToolTip(QString::fromUtf8(def.hint));
            action->setProperty(ImageIndexProperty, def.imageIndex);
            connect(action, &QAction::triggered, this, [this, action]() { OperationClicked(action); });
        }
        action->setData(def.tag);
        m_buttons.append(action);
    }
    for (int i = nbDivider2; i <= nbUltimo; ++i)
        m_buttons[i]->setVisible(false);
    // Cancel throws the edit away: a value the exit check refuses never holds it up.
    KxSaiSemValidar(m_buttons[nbCancelar]);

    m_source = new TKxDataSource(this);
    m_source->AutoEdit = false;
    m_source->OnStateChange = [this](TKxDataSource*) {
        UpdateButtons();
        if (OnStateChange)
            OnStateChange(this);
    };
    m_source->OnDataChange = [this](TKxDataSource*, TKxField* field) {
        UpdateButtons();
        if (!field && OnAfterNavigator)
            OnAfterNavigator(0);
    };

    m_masterSource = new TKxDataSource(this);
    m_masterSource->AutoEdit = false;
    m_masterSource->OnStateChange = [this](TKxDataSource*) { ApplyMasterRule(); };

    UpdateButtons();
}

TKxToolNavigator::~TKxToolNavigator()
{
    // The rights this navigator published for its data set go with it.
    if (TKxClientDataSet* bound = Bound())
        TKxDataSource::SetDireitos(bound, QString());
    m_source->SetDataSet(nullptr);
    m_masterSource->SetDataSet(nullptr);
    for (TKxClientDataSet* watched : {m_kxClient, m_dataSet, m_masterClient}) {
        if (watched)
            watched->RemoveObserver(m_watcher.get());
    }
}

QAction* TKxToolNavigator::Buttons(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void TKxToolNavigator::AddButton(QAction* button)
{
    if (!button || m_buttons.contains(button))
        return;
    addAction(button);
    m_buttons.append(button);
}

void TKxToolNavigator::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    for (QAction* action : std::as_const(m_buttons)) {
        const QVariant index = action->property(KxToolNavigatorImpl::ImageIndexProperty);
        if (index.isValid() && index.toInt() >= 0 && index.toInt() < m_images.size())
            action->setIcon(m_images.at(index.toInt()));
    }
}

TKxClientDataSet* TKxToolNavigator::Bound() const
{
    if (m_kxDataSet)
        return m_kxDataSet.data();
    return m_dataSet;
}

void TKxToolNavigator::AttachSource()
{
    TKxClientDataSet* bound = Bound();
    if (m_source->DataSet() != bound)
        m_source->SetDataSet(bound);
    PublishRights();
}

void TKxToolNavigator::SetKxDataSet(TKxDataSet* value)
{
    if (value && m_dataSet)
        KxShowMessage(QStringLiteral("Não é permitido a utilização de KxDataSet e DataSouce ao mesmo tempo!"));
    if (value == m_kxDataSet)
        return;
    if (TKxClientDataSet* previous = Bound())
        TKxDataSource::SetDireitos(previous, QString());
    TKxClientDataSet* before = m_kxClient;
    m_kxDataSet = value;
    m_kxClient = value;
    Watch(before, value);
    AttachSource();
    UpdateButtons();
}

void TKxToolNavigator::SetDataSet(TKxClientDataSet* value)
{
    if (value && m_kxDataSet)
        KxShowMessage(QStringLiteral("Não é permitido a utilização de KxDataSet e DataSouce ao mesmo tempo!"));
    if (value == m_dataSet)
        return;
    if (TKxClientDataSet* previous = Bound())
        TKxDataSource::SetDireitos(previous, QString());
    TKxClientDataSet* before = m_dataSet;
    m_dataSet = value;
    Watch(before, value);
    AttachSource();
    UpdateButtons();
}

void TKxToolNavigator::Watch(TKxClientDataSet* previous, TKxClientDataSet* next)
{
    // One watcher for every role; a data set leaves it when it holds none.
    if (previous && previous != m_kxClient && previous != m_dataSet && previous != m_masterClient)
        previous->RemoveObserver(m_watcher.get());
    if (next)
        next->AddObserver(m_watcher.get());
}

void TKxToolNavigator::DataSetDestroyed(TKxClientDataSet* dataSet)
{
    // Only the address is left: nothing of the data set may be touched.
    if (dataSet == m_kxClient || (dataSet == m_dataSet && !m_kxClient)) {
        TKxDataSource::SetDireitos(dataSet, QString());
        m_undoScreen = nullptr;
        m_endScreen = nullptr;
    }
    if (dataSet == m_kxClient) {
        m_kxDataSet = nullptr;
        m_kxClient = nullptr;
    }
    if (dataSet == m_dataSet)
        m_dataSet = nullptr;
    if (dataSet == m_masterClient) {
        m_master = nullptr;
        m_masterClient = nullptr;
    }
    UpdateButtons();
}

void TKxToolNavigator::SetDataSetDBMestre(TKxDataSet* value)
{
    if (value == m_master)
        return;
    if (value && value == m_kxDataSet)
        KxShowMessage(QStringLiteral("DataSetDbMestre não pode ser o mesmo  de KxDataSet!"));
    TKxClientDataSet* before = m_masterClient;
    m_master = value;
    m_masterClient = value;
    Watch(before, value);
    m_masterSource->SetDataSet(value);
    if (value)
        ApplyMasterRule();
    UpdateButtons();
}

void TKxToolNavigator::ApplyMasterRule()
{
    if (!m_master)
        return;
    SetDireitos(KxToolNavigatorImpl::IsEditing(m_master) ? QStringLiteral("1111") : QStringLiteral("0000"));
}

void TKxToolNavigator::SetDireitos(const QString& rights)
{
    m_direitos = rights;
    UpdateRightsFlags();
    PublishRights();
    UpdateButtons();
}

void TKxToolNavigator::UpdateRightsFlags()
{
    auto allows = [this](int position) { return m_direitos.mid(position, 1) == QLatin1String("1"); };
    m_canInsert = allows(0);
    m_canEdit = allows(1);
    m_canDelete = allows(2);
}

void TKxToolNavigator::PublishRights()
{
    // The data-aware controls start edits by typing; they follow the same rights.
    if (TKxClientDataSet* bound = Bound())
        TKxDataSource::SetDireitos(bound, m_direitos);
}

void TKxToolNavigator::SetShowNavigator(bool value)
{
    m_showNavigator = value;
    for (int i = nbDivider2; i <= nbUltimo; ++i)
        m_buttons[i]->setVisible(value);
    // Showing an action enables it again: the state decides.
    UpdateButtons();
}

void TKxToolNavigator::UpdateButtons(bool disableAll)
{
    TKxClientDataSet* d = Bound();
    // While a master is followed, its state decides the rights whatever the screen set.
    bool canInsert = m_canInsert, canEdit = m_canEdit, canDelete = m_canDelete;
    if (m_master) {
        canInsert = canEdit = canDelete = KxToolNavigatorImpl::IsEditing(m_master);
    }
    const bool active = d && d->Active() && !disableAll;
    const bool editing = active && KxToolNavigatorImpl::IsEditing(d);
    const bool browsing = active && !editing;
    const bool empty = !active || d->IsEmpty();
    const bool atFirst = empty || d->Bof() || d->RecNo() <= 1;
    const bool atLast = empty || d->Eof() || d->RecNo() >= d->RecordCount();

    // No record open and the screen on its search page: "Novo" is offered there.
    const bool foraDosDados = !disableAll && !(d && d->Active()) && ForaDosDados && NovoForaDosDados && ForaDosDados();
    m_buttons[nbNovo]->setEnabled((foraDosDados || browsing) && canInsert);
    m_buttons[nbEditar]->setEnabled(browsing && canEdit && !empty);
    m_buttons[nbDeletar]->setEnabled(browsing && canDelete && !empty);
    m_buttons[nbGravar]->setEnabled(editing);
    m_buttons[nbCancelar]->setEnabled(editing);
    m_buttons[nbPrimeiro]->setEnabled(browsing && !atFirst);
    m_buttons[nbAnterior]->setEnabled(browsing && !atFirst);
    m_buttons[nbProximo]->setEnabled(browsing && !atLast);
    m_buttons[nbUltimo]->setEnabled(browsing && !atLast);
}

void TKxToolNavigator::OperationClicked(QAction* button)
{
    // A click from the toolbar: the failure is shown here, never passed to the event loop.
    KxProtege([&] {
        ButtonClick(button);
    });
}

TKxConnection* TKxToolNavigator::TransactionConnection() const
{
    if (!ActionCommit || !m_kxDataSet)
        return nullptr;
    return m_kxDataSet->Connection() ? m_kxDataSet->Connection() : TKxConnection::GetDefault();
}

void TKxToolNavigator::FinishTransaction(TKxConnection* connection, TFbTransaction* started, bool commit)
{
    if (!connection || !started || connection->ActiveTransaction() != started)
        return;  // the handler finished it
    if (!commit) {
        connection->Rollback();
        return;
    }
    try {
        connection->Commit();
    } catch (...) {
        connection->Rollback();
        throw;
    }
}

void TKxToolNavigator::CancelaSemPerguntar()
{
    m_semPergunta = true;
    try {
        ButtonClick(nbCancelar);
    } catch (...) {
        m_semPergunta = false;
        throw;
    }
    m_semPergunta = false;
}

void TKxToolNavigator::ButtonClick(QAction* button)
{
    m_interrupted = false;
    bool trap = true;
    m_errorFlag = false;
    const int index = m_buttons.indexOf(button);
    if (!button || index < 0 || index > nbUltimo || !button->isEnabled() || button->isSeparator())
        return;

    if (index == nbNovo && !(Bound() && Bound()->Active()) && ForaDosDados && NovoForaDosDados && ForaDosDados()) {
        NovoForaDosDados();
        return;
    }

    const int code = button->data().toInt();
    m_lastOperation = code;
    const bool managed = code >= kxNavNovo && code <= kxNavCancelar;

    bool ignoreSet = false;
    const bool cancelando = code == kxNavCancelar;
    if (cancelando) {
        // Answered No the edit goes on; answered Yes (or discarded without a
        // question) it is thrown away: the control is left without its exit
        // check either way.
        if (!m_semPergunta && Pergunta(QStringLiteral("Cancelar as alterações efetuadas?")) == IDNO)
            m_interrupted = true;
        SetIgnorarSaida(true);
        ignoreSet = true;
    }
    // The control being edited, as its window knows it. Right after a question
    // box the window is not active again yet: taking the focus then sends the
    // control no focus-out, and its typed text would stay unwritten.
    QWidget* edited = window()->focusWidget();
    if (OnBeforeManagerRec && managed && !hasFocus())
        setFocus(Qt::OtherFocusReason);  // the edited control is left: its value is written and checked
    if (OnBeforeManagerRec && managed)
        if (auto* exit = dynamic_cast<TKxExitControl*>(TKxFocusGuard::OwnerOf(edited)))
            exit->KxLeaveMissed();
    // Set only so that leaving the control skips its check: it must not outlive this click.
    if (ignoreSet)
        SetIgnorarSaida(false);
    if (cancelando)
        KxSetSaidaAbortada(false);  // a pending value refused by its control is thrown away with the rest
    else if (GetSaidaAbortada())
        m_interrupted = true;
    if (m_interrupted)
        return;

    if (OnBeforeManagerRec && managed) {
        OnBeforeManagerRec(code, trap);
        if (!trap)
            return;
    }

    TKxClientDataSet* d = Bound();
    if (!d)
        return;
    switch (index) {
    case nbNovo:
        d->Insert();
        if (m_kxDataSet)
            m_kxDataSet->ReopenDetails();
        break;
    case nbEditar:
        d->Edit();
        break;
    case nbDeletar:
        DeleteRecord();
        break;
    case nbGravar:
        PostRecord();
        break;
    case nbCancelar:
        d->Cancel();
        if (m_kxDataSet)
            m_kxDataSet->ReopenDetails();
        break;
    case nbPrimeiro:
        d->First();
        break;
    case nbAnterior:
        d->Prior();
        break;
    case nbProximo:
        d->Next();
        break;
    case nbUltimo:
        d->Last();
        break;
    default:
        break;
    }

    TFbTransaction* open = std::exchange(m_openTransaction, nullptr);
    TKxConnection* connection = open ? TransactionConnection() : nullptr;
    // Taken only now: a data set destroyed by the handler takes them along.
    auto takeUndo = [this]() {
        std::function<void()> end = std::exchange(m_endScreen, nullptr);
        return std::pair(std::exchange(m_undoScreen, nullptr), end);
    };
    try {
        if (OnAfterManagerRec && managed) {
            try {
                OnAfterManagerRec(code, m_errorFlag);
            } catch (...) {
                FinishTransaction(connection, open, false);
                throw;
            }
        }
        FinishTransaction(connection, open, true);
    } catch (...) {
        const auto [undo, end] = takeUndo();
        // Rolled back after all: the screen follows the database.
        try {
            if (open && undo)
                undo();
        } catch (...) {
        }
        try {
            if (end)
                end();
        } catch (...) {
        }
        UpdateButtons();
        throw;
    }
    const auto [undo, end] = takeUndo();
    if (end)
        end();
}

void TKxToolNavigator::DeleteRecord()
{
    TKxClientDataSet* d = Bound();
    TKxConnection* connection = TransactionConnection();
    TFbTransaction* started = nullptr;
    KxToolNavigatorImpl::DeleteSnapshot snapshot;
    snapshot.Take(d);
    try {
        if (connection) {
            connection->StartTransaction();
            started = connection->ActiveTransaction();
        }
        d->DisableControls();
        try {
            if (m_kxDataSet)
                m_kxDataSet->EmptyDetails();
            d->Delete();
        } catch (...) {
            d->EnableControls();
            throw;
        }
        d->EnableControls();
        if (connection) {
            m_kxDataSet->ApplyChanges(true);
            if (OnAfterManagerRec) {
                // The handler may still roll the delete back: the save points wait for it.
                m_openTransaction = started;
                auto kept = std::make_shared<KxToolNavigatorImpl::DeleteSnapshot>(std::move(snapshot));
                snapshot = {};
                m_undoScreen = [kept]() { kept->Restore(); };
                m_endScreen = [kept]() { kept->Release(); };
            } else
                FinishTransaction(connection, started, true);
        }
    } catch (...) {
        FinishTransaction(connection, started, false);
        m_openTransaction = nullptr;
        m_undoScreen = nullptr;
        m_endScreen = nullptr;
        m_errorFlag = true;
        // The database kept the rows, so the screen shows them again, with
        // whatever was pending before the delete.
        try {
            snapshot.Restore();
        } catch (...) {
        }
        try {
            snapshot.Release();
        } catch (...) {
        }
        UpdateButtons();
        try {
            throw;
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& e) {
            throw EKxError(KxTranslateDeleteError(e.Message()));
        } catch (const std::exception& e) {
            throw EKxError(KxTranslateDeleteError(QString::fromUtf8(e.what())));
        }
    }
    snapshot.Release();
}

void TKxToolNavigator::ReturnToEdit()
{
    // The record was not written: back to editing, so the user may correct it and save again.
    TKxClientDataSet* d = Bound();
    if (d && d->Active() && !d->IsEmpty() && !KxToolNavigatorImpl::IsEditing(d))
        d->Edit();
}

void TKxToolNavigator::PostRecord()
{
    TKxClientDataSet* d = Bound();
    TKxConnection* connection = TransactionConnection();
    TFbTransaction* started = nullptr;
    bool posted = false;
    try {
        if (connection) {
            connection->StartTransaction();
            started = connection->ActiveTransaction();
        }
        d->Post();
        posted = true;
        UpdateButtons(true);
        if (connection) {
            m_kxDataSet->ApplyChanges(false);
            if (OnAfterManagerRec) {
                m_openTransaction = started;
                m_undoScreen = [this]() { ReturnToEdit(); };
            } else
                FinishTransaction(connection, started, true);
        }
    } catch (...) {
        FinishTransaction(connection, started, false);
        m_openTransaction = nullptr;
        m_undoScreen = nullptr;
        m_errorFlag = true;
        if (posted) {
            try {
                ReturnToEdit();
            } catch (...) {
            }
        }
        UpdateButtons();
        throw;
    }
    UpdateButtons();
}

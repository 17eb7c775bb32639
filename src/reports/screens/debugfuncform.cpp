/*
 * Implements the report program's debugger interface as a dialog. Stop records the program, shows
 * the function, marks the line, refreshes the variable and call lists and shows any error. It then
 * blocks in a local event loop until F2, F7, F8 or F9 arrives and returns that key. Keys reach the
 * loop from keyPressEvent, closeEvent or the destructor, each through m_lastKey and m_loop.
 * m_program is set only while a stop lasts, so the program's public variables and call stack are
 * listed only then.
 */
#include "debugfuncform.h"

#include "grfrafunceditor.h"

#include "grfunction.h"
#include "grfunctionvalue.h"
#include "grfunctionvar.h"
#include "grobjectstack.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TDebugFuncForm::TDebugFuncForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TDebugFuncForm"));
    setWindowTitle(QStringLiteral("Depurar"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Frame = new TGRFraFuncEditor(split);
    Frame->SetText(QString());
    // The editor only displays the source; the line about to run is marked through SetActiveLine.
    Frame->Editor->setReadOnly(true);
    auto* lists = new QSplitter(Qt::Vertical, split);
    CallList = new QTreeWidget(lists);
    CallList->setObjectName(QStringLiteral("CallList"));
    CallList->setHeaderLabels({QStringLiteral("Chamadas")});
    CallList->setRootIsDecorated(false);
    CallList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VarList = new QTreeWidget(lists);
    VarList->setObjectName(QStringLiteral("VarList"));
    VarList->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Valor")});
    VarList->setRootIsDecorated(false);
    VarList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    Msg = new QPlainTextEdit(this);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setReadOnly(true);
    Msg->setMaximumHeight(80);
    Msg->hide();
    layout->addWidget(Msg);

    auto* hints = new QHBoxLayout;
    for (const QString& hint : {QStringLiteral("<F7> Step In  "), QStringLiteral("  <F8> Step Over  "),
                                QStringLiteral("  <F9> Go  ")})
        hints->addWidget(new QLabel(hint, this));
    lblF2 = new QLabel(QStringLiteral("  <F2> Stop  "), this);
    lblF2->setObjectName(QStringLiteral("lblF2"));
    lblF2->hide();
    hints->addWidget(lblF2);
    hints->addStretch(1);
    layout->addLayout(hints);

    connect(VarList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ShowVarValue(item); });
}

TDebugFuncForm::~TDebugFuncForm()
{
    // A stop still waiting when the dialog is destroyed ends as F2, so the caller blocked in Stop
    // gets a key.
    if (m_loop) {
        m_lastKey = Qt::Key_F2;
        m_loop->exit(0);
    }
}

int TDebugFuncForm::Stop(TGRProgram& program, TGRFunction& function, int line, const QString& error)
{
    m_program = &program;
    show();
    raise();
    activateWindow();
    ShowFunction(&function);
    ShowLine(line);
    ShowError(error);
    // Blocks here, with the window still processing events, until a stop key is stored.
    const int key = WaitKey();
    m_program = nullptr;
    return key;
}

void TDebugFuncForm::HideDebugger()
{
    // Only hides: the shown function is kept, so a later stop in the same function does not reload
    // the editor.
    hide();
}

void TDebugFuncForm::CloseDebugger()
{
    // Forgetting the function makes the next stop reload the editor, even in a function at the
    // same address.
    m_function = nullptr;
    close();
}

void TDebugFuncForm::ShowFunction(TGRFunction* function)
{
    // Calls one after another may reuse the same address: the source tells
    // whether the editor already shows this function.
    const QString text = function ? function->Lines.join(QLatin1Char('\n')) : QString();
    const bool same = function == m_function && text == Frame->Text();
    m_function = function;
    if (same)
        return;
    Frame->SetText(text);
    // A new text clears the marked line until ShowLine sets one.
    Frame->SetActiveLine(-1);
}

void TDebugFuncForm::ShowLine(int line)
{
    Frame->SetActiveLine(line);
    RefreshLists();
}

void TDebugFuncForm::RefreshLists()
{
    VarList->clear();
    // The function's local variables come first, then the program's public ones; the list is
    // rebuilt at each stop.
    auto addVars = [this](TGRFunctionVarList* vars) {
        for (int i = 0; vars && i < vars->Count(); ++i) {
            TGRFunctionVar* var = vars->Item(i);
            VarList->addTopLevelItem(new QTreeWidgetItem({var->ID(), GRVarText(var->Value)}));
        }
    };
    if (m_function)
        addVars(m_function->Vars());
    if (m_program)
        addVars(m_program->PublicVars());
    CallList->clear();
    if (m_program) {
        TGRObjectStack* stack = m_program->CallStack();
        for (int i = 0; i < stack->Count(); ++i) {
            // Only stack entries that are functions are listed; other objects on the call stack
            // are skipped.
            if (auto* function = dynamic_cast<TGRFunction*>(stack->PeekAt(i)))
                CallList->addTopLevelItem(new QTreeWidgetItem({function->Signature()}));
        }
    }
}

void TDebugFuncForm::ShowError(const QString& message)
{
    // Without an error, the message box and the F2 hint stay hidden, as WaitKey left them after
    // the previous stop.
    if (message.isEmpty())
        return;
    Msg->setPlainText(message);
    Msg->show();
    lblF2->show();
}

int TDebugFuncForm::WaitKey()
{
    m_lastKey = 0;
    QEventLoop loop;
    m_loop = &loop;
    // The loop is entered again until a key is stored, so a loop exit without a key does not end
    // the stop.
    while (m_lastKey == 0)
        loop.exec();
    m_loop = nullptr;
    // These are hidden only after the key, because closeEvent picks F2 or F9 by whether lblF2 is
    // visible.
    Msg->hide();
    lblF2->hide();
    return m_lastKey;
}

void TDebugFuncForm::StoreKey(int key)
{
    m_lastKey = key;
    if (m_loop)
        m_loop->quit();
}

void TDebugFuncForm::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F7 || key == Qt::Key_F8 || key == Qt::Key_F9) {
        // Outside a stop the four keys are swallowed with no effect.
        if (m_loop)
            StoreKey(key);
        event->accept();
        return;
    }
    // Escape would close the window under a waiting stop: every other key is ignored.
    event->accept();
}

// Closing the window at a stop ends an error's run (as F2) and otherwise
// lets the report go on (as F9); the stop never waits on a hidden window.
void TDebugFuncForm::closeEvent(QCloseEvent* event)
{
    if (m_loop)
        StoreKey(lblF2->isVisible() ? Qt::Key_F2 : Qt::Key_F9);
    QDialog::closeEvent(event);
}

void TDebugFuncForm::ShowVarValue(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Only shown: the text typed there is not applied.
    QInputDialog::getText(this, item->text(0), QStringLiteral("Valor"), QLineEdit::Normal, item->text(1));
}

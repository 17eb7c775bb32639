#pragma once

#include "grprogram.h"

#include <QDialog>
#include <QPointer>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TGRFraFuncEditor;
class TGRFunction;

// "Depurar": the step debugger a program opens while a report runs. At each
// stop it shows the function with the line about to run, the call stack, the
// variables and the error if there is one, and waits, processing the window's
// events, for F2 (stop), F7 (step in), F8 (step over) or F9 (go).
class TDebugFuncForm final : public QDialog, public TGRFunctionDebugger {
    Q_OBJECT
public:
    explicit TDebugFuncForm(QWidget* parent = nullptr);
    ~TDebugFuncForm() override;

    TGRFraFuncEditor* Frame;
    QTreeWidget* CallList;
    QTreeWidget* VarList;
    QPlainTextEdit* Msg;
    QLabel* lblF2;

    int Stop(TGRProgram& program, TGRFunction& function, int line, const QString& error) override;
    void HideDebugger() override;
    void CloseDebugger() override;

    void ShowFunction(TGRFunction* function);
    void ShowLine(int line);
    void RefreshLists();
    void ShowError(const QString& message);
    int WaitKey();
    // True while a stop waits for its key.
    bool Waiting() const { return m_loop != nullptr; }
    int LastKey() const { return m_lastKey; }
    TGRFunction* ShownFunction() const { return m_function; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StoreKey(int key);
    void ShowVarValue(QTreeWidgetItem* item);

    TGRProgram* m_program = nullptr;
    TGRFunction* m_function = nullptr;
    int m_lastKey = 0;
    QEventLoop* m_loop = nullptr;
};

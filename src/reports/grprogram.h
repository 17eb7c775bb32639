#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>
#include <functional>
#include <memory>

class TGRFunction;
class TGRFunctionSource;
class TGRFunctionSourceList;
class TGRFunctionVarList;
class TGRObjectStack;
class TGRProgram;
class TKxDataSet;

// The step debugger a screen library installs (TGRProgram::DebuggerFactory).
// Keys are Qt key codes: Qt::Key_F2 stops, F7 steps in, F8 steps over, F9 goes.
class TGRFunctionDebugger {
public:
    virtual ~TGRFunctionDebugger() = default;
    // Shows the function stopped at `line` (from 1) with the error when there
    // is one, and waits for F2, F7, F8 or F9; returns the key.
    virtual int Stop(TGRProgram& program, TGRFunction& function, int line, const QString& error) = 0;
    // F9: the window goes away and the run goes on.
    virtual void HideDebugger() = 0;
    // F2: the window closes.
    virtual void CloseDebugger() = 0;
};

// The interpreter of report functions for one rendering: the library of
// stored functions, the built-in routines, the public variables, the data
// sets that functions open, the call stack and the step debugger.
class TGRProgram final : public QObject {
    Q_OBJECT
public:
    using TRequestFuncEvent =
        std::function<void(const QString& funcName, const QVariantList& params, QVariant& result)>;

    explicit TGRProgram(QObject* owner = nullptr);
    ~TGRProgram() override;

    // The stored functions any function may call by name; not owned.
    TGRFunctionSourceList* Library() const { return m_library; }
    void SetLibrary(TGRFunctionSourceList* library) { m_library = library; }
    // Asked for every call that neither the library nor a built-in answers.
    TRequestFuncEvent OnRequestExternalFunction;

    TGRFunctionVarList* PublicVars() const { return m_publicVars.get(); }
    TGRObjectStack* CallStack() const { return m_callStack.get(); }
    TGRFunction* CurrentFunction() const;
    // Statements run by every function of this program.
    qint64 PassCount() const { return m_passCount; }

    void RunSource(const QString& source, const QVariantList& params, QVariant& result);
    // False when the library has no function of the name.
    bool RunLibraryFunction(const QString& name, const QVariantList& params, QVariant& result);
    void RunFunctionSource(const TGRFunctionSource& source, const QVariantList& params, QVariant& result);
    void CallFunction(const QString& name, const QVariantList& params, QVariant& result);
    void CallBuiltIn(const QString& name, const QVariantList& params, QVariant& result);

    bool Debug() const { return m_debug; }
    void SetDebug(bool value);
    // Asked before a statement runs: False when it must not run.
    bool DebugStep(int lineIndex);
    // Debugging off, no key pending, no stepping function.
    void ResetDebug();
    int LastKey() const { return m_lastKey; }
    QString PendingError() const { return m_pendingError; }
    void SetPendingError(const QString& message) { m_pendingError = message; }
    // Forgets the stepping function when it is the one that ends.
    void FunctionEnded(TGRFunction* function);

    // The debugger, made on first need through the factory; nil when no
    // screen library installed one (an error then ends the run at once).
    TGRFunctionDebugger* Debugger();
    static std::function<std::unique_ptr<TGRFunctionDebugger>(TGRProgram* program)> DebuggerFactory;

    // Data sets of __dsEvent still open.
    int OpenDataSetCount() const;

private:
    struct TDataSetSlot {
        TGRFunction* Owner = nullptr;
        std::unique_ptr<TKxDataSet> DataSet;
    };

    QVariant DataSetEvent(const QVariantList& args);
    TKxDataSet* SlotDataSet(const QVariant& handle);

    TGRFunctionSourceList* m_library = nullptr;
    std::unique_ptr<TGRFunctionVarList> m_publicVars;
    std::unique_ptr<TGRObjectStack> m_callStack;
    std::vector<TDataSetSlot> m_dataSets;
    qint64 m_passCount = 0;
    bool m_debug = false;
    int m_lastKey = 0;
    TGRFunction* m_steppingFunction = nullptr;
    QString m_pendingError;
    std::unique_ptr<TGRFunctionDebugger> m_debugger;
};

// A data set that opens its statement in a read-only transaction of its own,
// whatever transaction the connection has open: the statements of report
// functions come with imported definitions, and a report must never write
// while it prints. Its edits stay in memory.
std::unique_ptr<TKxDataSet> GRNewReadOnlyDataSet(const QString& sql);

#pragma once

#include "grobject.h"
#include "kxvalues.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class TGRFunctionNooseStackItem;
class TGRFunctionVarList;
class TGRObjectStack;
class TGRProgram;
class TGRValues;

// One call of a report function: its source lines run one by one, each parsed
// again as it runs. Created for the call and freed when it ends; the program
// that runs it answers the calls of other functions, the built-ins and the
// step debugger (a function without a program knows no other function).
class TGRFunction final : public TGRObject {
public:
    explicit TGRFunction(TGRProgram* program = nullptr);
    ~TGRFunction() override;

    QStringList Lines;

    TGRProgram* Program() const { return m_program; }
    TGRValues* Arguments() const { return m_arguments.get(); }
    TGRFunctionVarList* Vars() const { return m_vars.get(); }
    TGRObjectStack* Blocks() const { return m_blocks.get(); }
    // Upper case, from the declaration line (set by Run).
    QString Name() const { return m_name; }
    QVariant Result() const { return m_result; }
    // Statements and expression texts handed to Execute so far.
    int StatementCount() const { return m_statementCount; }
    // The line running now, from 0.
    int CurrentLine() const { return m_line; }
    bool Running() const { return m_running; }
    // The name and the arguments' texts, "SOMA(1, 2)", for the debugger's call list.
    QString Signature();

    // Runs the lines to the end or to EXIT; True when it returns. The error of
    // a line is offered to the debugger and then raised as "Erro na funcao
    // NOME linha N. Mensagem: ..." (N from 0).
    bool Run();
    void Execute(const QString& text, bool isStatement, QVariant& value);
    // The variable's value, the variable made with Null when missing.
    QVariant GetVar(const QString& name);
    void SetVar(const QString& name, const QVariant& value);

    // The name in the first line that begins "FUNCTION " (upper case, up to
    // its "("). Throws EKxError "Declaracao da função não encontrado.
    // (Function ...)" when no line declares the function.
    static QString ExtractFunctionName(const QStringList& lines);
    static QString ExtractFunctionName(const QString& source);
    // Position (from 0) of the token in the text, any case, outside double
    // quotes, at or after `from`; -1 when none.
    static int FindOutsideQuotes(const QString& text, const QString& token, int from = 0);
    // The texts of the arguments of a call, cut at the commas outside quotes
    // and parentheses, trimmed; none for an empty text.
    static QStringList SplitArgumentTexts(const QString& text);
    // The arguments evaluated in order.
    QVariantList SplitArguments(const QString& text);
    bool EvalCondition(const QString& text);
    // Usual precedence, division by zero giving 0, names valued by Execute;
    // the result rounded to four places.
    TKxDecimal EvalArithmetic(const QString& text);

private:
    TGRFunctionNooseStackItem* TopBlock() const;
    void CloseBlock();
    void OpenBlock(const QString& condition, bool isLoop);
    void BindParameters(const QString& declaration);
    bool OfferError(const QString& message);

    TGRProgram* m_program;
    std::unique_ptr<TGRValues> m_arguments;
    std::unique_ptr<TGRFunctionVarList> m_vars;
    std::unique_ptr<TGRObjectStack> m_blocks;
    QString m_name;
    QVariant m_result;
    QString m_signature;
    int m_statementCount = 0;
    int m_line = 0;
    bool m_running = false;
};

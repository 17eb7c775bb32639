#pragma once

#include "logtable.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class TKxConnection;

// The functions the run screen offers to report functions: stock and account
// balances, the average cost, an amount in words and the data log of a
// record. Every value reaches its statement as a bound parameter.
class TGRHostFunctions {
public:
    explicit TGRHostFunctions(TKxConnection* connection = nullptr) : m_connection(connection) {}

    // False when the name is none of the host functions (result untouched).
    bool Call(const QString& name, const QVariantList& params, QVariant& result);
    // Data-log reads made so far (a repeated table and key reads once).
    int LogReads() const { return m_logReads; }

private:
    TKxConnection* Connection() const;
    QList<int> StockPlaces(const QVariant& company) const;

    TKxConnection* m_connection;
    bool m_logKept = false;
    TLogInfo m_log;
    int m_logReads = 0;
};

// The text of a layout macro, matched in lower case ("[data]", "[página]", ...);
// any other text comes back unchanged.
struct TGRMacroContext {
    int Page = 0;
    QString UserName;
    QString CompanyName;
    QDateTime ServerNow;
    QString ReportTitle;
    QString LayoutName;
};
QString GRMacroText(const QString& macro, const TGRMacroContext& context);

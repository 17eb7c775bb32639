#pragma once

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"

#include <QTemporaryDir>
#include <QVariant>
#include <QVector>
#include <gtest/gtest.h>

// A new embedded database in a temporary folder, for the driver's own tests
// (they sit below the connection, so they do not use the template copy).
class FbDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_params.Database = m_dir.filePath(QStringLiteral("test.fdb"));
        m_params.UserName = QStringLiteral("SYSDBA");
        m_db.Create(m_params);
    }

    void Exec(const QString& sql) { m_db.ExecuteImmediate(sql); }

    // Runs `sql` with `params` in a transaction of its own and returns the rows.
    QVector<QVector<QVariant>> Run(const QString& sql, const QVariantList& params = {})
    {
        TFbTransaction transaction(m_db);
        transaction.Start();
        TFbStatement statement(m_db, transaction);
        statement.Prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params[i]);
        statement.Execute();
        QVector<QVector<QVariant>> rows;
        while (statement.Fetch()) {
            rows.append(QVector<QVariant>());
            statement.TakeRow(rows.last());
        }
        transaction.Commit();
        return rows;
    }

    QVariant Scalar(const QString& sql, const QVariantList& params = {})
    {
        const auto rows = Run(sql, params);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }

    QTemporaryDir m_dir;
    TFbConnectParams m_params;
    TFbDatabase m_db;
};

#pragma once

#include "formlauncher.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What the tests of the two bank-return wizards share: a database, a folder
// for the return file, the wizards opened (closed at the end) and the steps
// to write and read the file.
template <class TTela>
class RetornoFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        for (TTela* w : m_telas) {
            w->hide();
            w->DestroyForm();
            delete w;
        }
    }

    void Grava(const QList<QByteArray>& linhas)
    {
        QFile f(m_arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
    }

    TTela* Abre()
    {
        auto* w = new TTela;
        m_telas << w;
        w->CreateForm();
        w->show();
        return w;
    }

    // The file typed, then Avançar: the reading's page.
    static void Le(TTela* w, const QString& arquivo)
    {
        w->kxArquivo->setText(arquivo);
        ASSERT_TRUE(w->btContinuar->isEnabled());
        w->btContinuar->click();
        ASSERT_EQ(w->pgcProcess->currentIndex(), 2);
    }

    static QStringList Grade(QTableWidget* g, int coluna)
    {
        QStringList s;
        for (int i = 0; i < g->rowCount(); ++i)
            s << g->item(i, coluna)->text();
        return s;
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const
    {
        const auto l = kxsql::Select(C(), sql);
        return l.isEmpty() ? QString() : kxsql::Text(l[0][0]);
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    QString m_arquivo;
    QList<TTela*> m_telas;
};

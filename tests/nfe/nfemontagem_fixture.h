#pragma once

// The fixture of the builder tests over the rows of nfemontagem_dados.h.

#include "certificadoteste.h"
#include "nfe_fixture.h"
#include "nfemontagem_dados.h"

#include <gtest/gtest.h>

namespace nfeteste {

class NfeMontagemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaCadastros(m_db);
        m_hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    int Nota(int pk, int numero, const std::vector<TItemNotaTeste>& itens, int operacao = 1, const char* formula = "M1",
             const char* chaveOrigem = "")
    {
        return InsereNota(m_db, pk, numero, itens, operacao, formula, chaveOrigem);
    }

    void Simples(const char* teto)
    {
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1', TETOSIMPLES = %1 "
                                     "WHERE PK_EMPRESAS = 1")
                          .arg(QString::fromLatin1(teto))});
        RunTimeSession()->SetCompany(1);
    }

    TKxTestDatabase m_db;
    QString m_hoje;
};

}  // namespace nfeteste

#pragma once

// What the receivables tests share: a new database with the session on
// company 1 and user 1, client 100 ("CLIENTE TESTE"), bank account 1 of
// company 1 as the receivables' default account, and titles written with plain
// SQL as any writer would.
#include "fincrec.h"

#include "fintestes.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace crectest {

using fintestes::Dec;
using fintestes::MensagemDe;
using fintestes::Txt;

// A title of client 100 with the columns every writer fills.
struct Titulo {
    qint64 chave = 1;
    const char* valor = "100.00";
    QString numero = QStringLiteral("T-1");
    int situacao = 1;
    int origem = 1000;
    QDate emissao = QDate(2026, 3, 2);
    QDate vencimento = QDate(2026, 4, 2);
    qint64 cliente = 100;
    int conta = 1;
};

class CRecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, 'CLIENTE TESTE', "
                      "'1', '1')",
                      fintestes::kContaCaixa,
                      "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1"});
    }

    TKxConnection* C() const { return m_db.Connection(); }

    void NovoTitulo(const Titulo& t)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                                   "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, "
                                   "DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, :CLI, "
                                   ":NUM, 'TITULO DE TESTE', 'R$', '1', 100, :SIT, :ORIG, :EMI, :VENC, :VENC, "
                                   "CAST(:V AS NUMERIC(18,4)), :CONTA)"),
                    {{"K", t.chave},
                     {"CLI", t.cliente},
                     {"NUM", t.numero},
                     {"SIT", t.situacao},
                     {"ORIG", t.origem},
                     {"EMI", t.emissao},
                     {"VENC", t.vencimento},
                     {"V", QString::fromLatin1(t.valor)},
                     {"CONTA", t.conta}});
    }

    // An entity on one stored title, as a screen holds it.
    TEntidadeCustom::Ptr<TfinCRec> Carrega(qint64 chave)
    {
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        EXPECT_TRUE(titulo->Load(chave));
        return titulo;
    }

    // A new title typed as the title screen starts it, not yet saved.
    TEntidadeCustom::Ptr<TfinCRec> NovoNaEntidade(const char* valor = "100.00")
    {
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->Insert();
        TKxDataSet* ds = titulo->DataSet();
        ds->FieldByName("FK_EMPRESAS")->SetAsInteger(1);
        ds->FieldByName("FK_CLIFOR")->SetAsInteger(100);
        ds->FieldByName("NUMDOCTO")->SetAsString("N-1");
        ds->FieldByName("FK_INDICE")->SetAsString("R$");
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
        ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
        ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(1000);
        ds->FieldByName("DTEMISSAO")->SetAsDate(QDate(2026, 3, 2));
        ds->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 4, 2));
        ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec(valor));
        return titulo;
    }

    // The first column of the first row, trimmed; "<null>" when none.
    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        return fintestes::Coluna(C(), sql, params);
    }

    // "situation/text" of the title's occurrences, oldest first.
    QStringList Ocorrencias(qint64 titulo) const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(),
                                           "SELECT FK_SITUACAO, DESCRICAO FROM FINCRECOCORRENCIA WHERE FK_CREC = :K "
                                           "ORDER BY PK_CRECOCORRENCIA",
                                           {{"K", titulo}}))
            r << l[0].toString() + "/" + l[1].toString();
        return r;
    }

    TKxTestDatabase m_db;
};

} // namespace crectest

#pragma once

// What the payables tests share: a new database with the session on company 1
// and user 1, supplier 200 ("FORNECEDOR TESTE"), bank account 1 of company 1
// as the payables' default account, document type 100 ("DUPLICATA", moves
// the account) for titles, and titles written with plain SQL as any writer
// would.
#include "fincpag.h"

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

namespace cpagtest {

using fintestes::Dec;
using fintestes::MensagemDe;
using fintestes::Txt;

// A title of supplier 200 with the columns every writer fills.
struct Titulo {
    qint64 chave = 1;
    const char* valor = "100.00";
    QString numero = QStringLiteral("P-1");
    int situacao = 1;
    int origem = 1000;
    QDate emissao = QDate(2026, 3, 2);
    QDate vencimento = QDate(2026, 4, 2);
    qint64 fornecedor = 200;
    int conta = 1;
    int tipoDoc = 100;
    const char* pago = "0";
};

class CPagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORNECEDOR TESTE', "
                      "'0', '1')",
                      fintestes::kContaCaixa,
                      "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1 WHERE PK_PREFERENCIA = 1",
                      // Titles and write-offs the tests write by key (1, 2...) stay below
                      // the keys the entities take from the generators.
                      "ALTER SEQUENCE FINCPAG RESTART WITH 1000",
                      "ALTER SEQUENCE FINCPAGDOCBAIXA RESTART WITH 1000"});
    }

    TKxConnection* C() const { return m_db.Connection(); }

    // A payment form of our own: card operators pay on a day and credit later.
    void TipoDoc(int chave, bool geraMovimento, int diaPagtoOperadora = 0, int diasParaCredito = 0)
    {
        kxsql::Exec(C(),
                    QStringLiteral("UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, FORMAPAGTO, "
                                   "GERAMOVTOCTACORR, DIAPAGOPERADORA, QTDDIASPARACRED) VALUES (:K, 'A', :D, '1', "
                                   ":G, :DIA, :DIAS) MATCHING (PK_TIPODOC)"),
                    {{"K", chave},
                     {"D", QStringLiteral("FORMA %1").arg(chave)},
                     {"G", geraMovimento ? "1" : "0"},
                     {"DIA", diaPagtoOperadora},
                     {"DIAS", diasParaCredito}});
    }

    void NovoTitulo(const Titulo& t)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                                   "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, "
                                   "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, VALORPAGO, VALORBRUTOPAGO, "
                                   "FK_CONTACORRENTE) VALUES (:K, 1, :FORN, :NUM, 'TITULO DE TESTE', 'R$', '1', :TIPO, "
                                   ":SIT, :ORIG, :EMI, :EMI, :VENC, :VENC, CAST(:V AS NUMERIC(18,4)), "
                                   "CAST(:PAGO AS NUMERIC(18,4)), CAST(:PAGO AS NUMERIC(18,4)), :CONTA)"),
                    {{"K", t.chave},
                     {"FORN", t.fornecedor},
                     {"NUM", t.numero},
                     {"TIPO", t.tipoDoc},
                     {"SIT", t.situacao},
                     {"ORIG", t.origem},
                     {"EMI", t.emissao},
                     {"VENC", t.vencimento},
                     {"V", QString::fromLatin1(t.valor)},
                     {"PAGO", QString::fromLatin1(t.pago)},
                     {"CONTA", t.conta}});
    }

    // An apportionment row of a stored title.
    void NovoRateio(qint64 titulo, int apropriacao, int centroCusto, const char* valor)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCPAGAPROPRATEIO (FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
                                   "VALUES (:T, :A, :CC, CAST(:V AS NUMERIC(18,4)))"),
                    {{"T", titulo}, {"A", apropriacao}, {"CC", centroCusto}, {"V", QString::fromLatin1(valor)}});
    }

    // An entity on one stored title, as a screen holds it.
    TEntidadeCustom::Ptr<TfinCPag> Carrega(qint64 chave)
    {
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        EXPECT_TRUE(titulo->Load(chave));
        return titulo;
    }

    // A new title typed as the payables screen starts it, not yet saved.
    TEntidadeCustom::Ptr<TfinCPag> NovoNaEntidade(const char* valor = "100.00")
    {
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        titulo->Insert();
        TKxDataSet* ds = titulo->DataSet();
        ds->FieldByName("FK_EMPRESAS")->SetAsInteger(1);
        ds->FieldByName("FK_CLIFOR")->SetAsInteger(200);
        ds->FieldByName("NUMDOCTO")->SetAsString("N-1");
        ds->FieldByName("DESCRICAO")->SetAsString("TITULO NOVO");
        ds->FieldByName("FK_INDICE")->SetAsString("R$");
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
        ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
        ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(1000);
        ds->FieldByName("DTEMISSAO")->SetAsDate(QDate(2026, 3, 2));
        ds->FieldByName("DTENTRADA")->SetAsDate(QDate(2026, 3, 2));
        ds->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 4, 2));
        ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec(valor));
        return titulo;
    }

    // The first column of the first row, trimmed; "<null>" when none.
    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        return fintestes::Coluna(C(), sql, params);
    }

    int Conta(const QString& tabela) const
    {
        // Test tables only: the name never comes from outside.
        return Coluna(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }

    // "situation/text" of the title's occurrences, oldest first.
    QStringList Ocorrencias(qint64 titulo) const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(),
                                           "SELECT FK_SITUACAO, DESCRICAO FROM FINCPAGOCORRENCIA WHERE FK_CPAG = :K "
                                           "ORDER BY PK_CPAGOCORRENCIA",
                                           {{"K", titulo}}))
            r << l[0].toString() + "/" + l[1].toString();
        return r;
    }

    TKxTestDatabase m_db;
};

} // namespace cpagtest

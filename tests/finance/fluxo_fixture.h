#pragma once

// A database for the cash-flow tests: two banks with one account each, a
// client, a supplier, a fixed-revenue party and a fixed-expense party, two
// appropriation groups, and the means to write titles, settlements and
// movements with plain SQL as their own screens would.
#include "dmflx.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace fluxotest {

inline QDate Dia(int dia)
{
    return QDate(2025, 3, dia);
}

enum { ContaBB = 1, ContaBradesco = 2 };
enum { Cliente = 1, Fornecedor = 2, ReceitaFixa = 3, DespesaFixa = 4 };
enum { Vendas = 10, Servicos = 11, Compras = 20 };

struct Rateio {
    int aprop;
    const char* valor;
    int centro = 0;
};

struct Titulo {
    int chave;
    int parte;
    int conta;
    const char* numero;
    QDate previsao;
    const char* parcela;
    std::vector<Rateio> rateios;
    int origem = 0;
    int situacao = 1;
    QDate liquidacao = QDate();
    const char* quitado = "0";
};

struct Mov {
    int chave;
    int conta;
    QDate data;
    const char* tipo;  // "C" or "D"
    const char* valor;
    std::vector<Rateio> rateios;
    int origem = 1000;
    int origemId = 0;
    const char* numero = "";
    int parte = 0;
    int situacao = 1;
};

class FluxoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('001', 'BANCO DO BRASIL', 'BB')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('237', 'BRADESCO', 'BRAD')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (10, '001', '1234', 'CENTRO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (20, '237', '5678', 'SUL')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, "
            "DESCRICAO, COMPOEFLUXOCAIXA, ATIVO) VALUES (1, 1, 'BB', 10, '111', 'BB', '1', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, "
            "DESCRICAO, COMPOEFLUXOCAIXA, ATIVO) VALUES (2, 1, 'BRAD', 20, '222', 'BRAD', '1', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (1, 'CLIENTE UM', '0')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (2, 'FORNECEDOR DOIS', '0')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (3, 'ALUGUEL RECEBIDO', 'R')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (4, 'ALUGUEL PAGO', 'D')",
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO) VALUES (1, '1', 'RECEITAS')",
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO) VALUES (2, '2', 'DESPESAS')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO, FK_APROPFINANGRUPO) VALUES (10, 'VENDAS', 1)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO, FK_APROPFINANGRUPO) VALUES (11, 'SERVICOS', 1)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO, FK_APROPFINANGRUPO) VALUES (20, 'COMPRAS', 2)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (5, '5', 'LOJA')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (6, '6', 'FABRICA')",
        });
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    void Exec(const QString& sql, const QVariantMap& params = {}) { kxsql::Exec(Db(), sql, params); }

    void Receber(const Titulo& t) { InsereTitulo(t, true); }
    void Pagar(const Titulo& t) { InsereTitulo(t, false); }

    // A settlement (situation 9 unless told) of one title.
    void BaixaReceber(int baixa, int crec, int situacao = 9)
    {
        Exec("INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_SITUACAO) VALUES (:B, :S)", {{"B", baixa}, {"S", situacao}});
        Exec("INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (:B, :T, :B)",
             {{"B", baixa}, {"T", crec}});
    }
    void BaixaPagar(int baixa, int cpag, int situacao = 9)
    {
        Exec("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_SITUACAO) VALUES (:B, :S)", {{"B", baixa}, {"S", situacao}});
        Exec("INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:B, :T, :B)",
             {{"B", baixa}, {"T", cpag}});
    }

    void Movimento(const Mov& m)
    {
        Exec("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
             "FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO, DESCRICAO, FK_CLIFOR) VALUES "
             "(:K, 1, :C, :D, CAST(:V AS NUMERIC(18,4)), :T, :S, :O, :OI, 1, :N, :DS, :P)",
             {{"K", m.chave},
              {"C", m.conta},
              {"D", m.data},
              {"V", QString::fromLatin1(m.valor)},
              {"T", QString::fromLatin1(m.tipo)},
              {"S", m.situacao},
              {"O", m.origem},
              {"OI", m.origemId},
              {"N", QString::fromLatin1(m.numero)},
              {"DS", QStringLiteral("MOVIMENTO %1").arg(m.chave)},
              {"P", m.parte > 0 ? QVariant(m.parte) : QVariant()}});
        for (const Rateio& r : m.rateios)
            Exec("INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
                 "VALUES (:M, :A, :CC, CAST(:V AS NUMERIC(18,4)))",
                 {{"M", m.chave}, {"A", r.aprop}, {"CC", r.centro > 0 ? QVariant(r.centro) : QVariant()},
                  {"V", QString::fromLatin1(r.valor)}});
    }

    // An engine over both accounts for March 2025, every source on.
    std::unique_ptr<TdmFlx> Motor(const QString& tipo)
    {
        auto motor = std::make_unique<TdmFlx>(nullptr, Db());
        motor->TipoFluxo = tipo;
        motor->DataInicial = Dia(1);
        motor->DataFinal = Dia(31);
        motor->ContasCorrentes = QStringLiteral("1,2");
        return motor;
    }

    TKxTestDatabase m_db;

private:
    void InsereTitulo(const Titulo& t, bool receber)
    {
        const QString tabela = receber ? "FINCREC" : "FINCPAG";
        const QString pk = receber ? "PK_CREC" : "PK_CPAG";
        const QString previsao = receber ? "DTPREVISAOREC" : "DTPREVISAOPAG";
        const QString quitado = receber ? "VALORRECEBIDO" : "VALORPAGO";
        Exec(QStringLiteral("INSERT INTO %1 (%2, FK_EMPRESAS, FK_CLIFOR, FK_CONTACORRENTE, NUMDOCTO, DESCRICAO, "
                            "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTVENCIMENTO, %3, DTLIQUIDACAO, VALORPARCELA, %4) "
                            "VALUES (:K, 1, :P, :C, :N, :DS, 1, :S, :O, :PR, :PR, :L, CAST(:V AS NUMERIC(18,4)), "
                            "CAST(:Q AS NUMERIC(18,4)))")
                 .arg(tabela, pk, previsao, quitado),
             {{"K", t.chave},
              {"P", t.parte},
              {"C", t.conta},
              {"N", QString::fromLatin1(t.numero)},
              {"DS", QStringLiteral("TITULO %1").arg(t.chave)},
              {"S", t.situacao},
              {"O", t.origem},
              {"PR", t.previsao},
              {"L", t.liquidacao.isValid() ? QVariant(t.liquidacao) : QVariant()},
              {"V", QString::fromLatin1(t.parcela)},
              {"Q", QString::fromLatin1(t.quitado)}});
        int n = 0;
        for (const Rateio& r : t.rateios)
            Exec(QStringLiteral("INSERT INTO %1APROPRATEIO (PK_%2APROPRATEIO, FK_%2, FK_APROPFINAN, FK_CENTROCUSTO, "
                                "VALORRATEIO) VALUES (:R, :K, :A, :CC, CAST(:V AS NUMERIC(18,4)))")
                     .arg(tabela, tabela.mid(3)),
                 {{"R", t.chave * 10 + n++},
                  {"K", t.chave},
                  {"A", r.aprop},
                  {"CC", r.centro > 0 ? QVariant(r.centro) : QVariant()},
                  {"V", QString::fromLatin1(r.valor)}});
    }
};

// A float column of the current row as its amount text ("70.00"); "-" when null.
inline QString Valor(TKxDataSet* ds, const QString& campo)
{
    TKxField* f = ds->FieldByName(campo);
    return f->IsNull() ? QStringLiteral("-") : TKxDecimal::FromDouble(f->AsFloat(), 2).ToString();
}

inline QString Texto(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString();
}

} // namespace fluxotest

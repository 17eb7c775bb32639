#pragma once

// The supplier-payment tests' world: banks, the paying account, two
// suppliers with their default addresses, the profiles, and payables with
// their payment instructions typed as tables.
#include "fintestes.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pagforteste {

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

// A layout definition as the editor stores it.
template <class TColunas>
QString Definicao(const TColunas& layout, int tamLinha, const char* formatoData, const char* tabelas)
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("PAGFOR"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(tamLinha);
    info->FieldByName(QStringLiteral("FormatoNomArq"))->SetAsString(QStringLiteral("PAGFORSS"));
    info->FieldByName(QStringLiteral("FormatoHora"))->SetAsString(QStringLiteral("HHMMSS"));
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QString::fromLatin1(formatoData));
    info->FieldByName(QStringLiteral("ExtArq"))->SetAsString(QStringLiteral("REM"));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(QString::fromUtf8(tabelas));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : layout) {
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        cols->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(c.conteudo).left(30));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(c.fim - c.inicio + 1);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

// Positions from 1, both ends included.
inline QByteArray Pos(const QByteArray& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

// One payable with its instruction (no instruction when `instrucao` is null).
struct Titulo {
    int chave;
    int fornecedor;
    const char* valor;
    const char* desconto;
    const char* vencimento;
    int situacao;
    const char* instrucao;  // situation of the instruction
    const char* modalidade;
    const char* banco;
    int agencia;
    const char* conta;
    const char* efetivacao;  // null: none
    const char* codigoBarras;
    const char* docTipo;
};

class PagForBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        ASSERT_TRUE(m_pasta.isValid());
        QStringList bancos;
        for (const char* b : {"001", "033", "237", "341"})
            bancos << QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) "
                                     "VALUES ('%1', 'BANCO %1', 'BANCO %1') MATCHING (PK_BANCOS)")
                          .arg(QLatin1String(b));
        m_db.Execute(bancos);
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'SAO PAULO', 'SP') "
            "MATCHING (Pk_Municipio)",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1234')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (2, '033', '4321')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (1, 1, 1, '5678', 'PAGAMENTOS')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (2, 1, 2, '8765', 'FORNECEDORES')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (201, 'METALURGICA ALFA LTDA', "
            "'1', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, CPF) VALUES (202, 'JOSÉ DA SILVA', '1', "
            "'F', '395.841.276-30')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (203, 'SEM ENDERECO', '1', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, NUMERO, CEP, FK_MUNICIPIO, "
            "FK_UF, CNPJ_CPF) VALUES (1, 201, '1', 'RUA DAS INDUSTRIAS', '500', '04538-132', 1, 'SP', "
            "'61.573.208/0001-44')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, NUMERO, CEP, FK_MUNICIPIO, "
            "FK_UF) VALUES (2, 202, '1', 'AV PAULISTA', '1000', '04538132', 1, 'SP')",
        });
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql, {}); }

    // Profile 1 of bank `banco`, its remittance and return layouts, and
    // account `conta` linked to it.
    void Perfil(int chave, int banco, const QString& envio, const QString& retorno, const QString& definicoes,
                int conta = 1)
    {
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) "
                                        "VALUES (:K, 'ENVIO', :D) MATCHING (PK_EDILAYOUT)"),
                    {{"K", chave * 10 + 1}, {"D", envio}});
        kxsql::Exec(C(), QStringLiteral("UPDATE OR INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) "
                                        "VALUES (:K, 'RETORNO', :D) MATCHING (PK_EDILAYOUT)"),
                    {{"K", chave * 10 + 2}, {"D", retorno}});
        kxsql::Exec(C(), QStringLiteral("INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, "
                                        "FK_EDILAYOUTENVIO, FK_EDILAYOUTRETORNO, ARQ_SEQUENCIA, DEFINICOES) VALUES "
                                        "(:K, 1, 'PERFIL', :B, :E, :R, 40, :D)"),
                    {{"K", chave}, {"B", banco}, {"E", chave * 10 + 1}, {"R", chave * 10 + 2}, {"D", definicoes}});
        kxsql::Exec(C(), QStringLiteral("INSERT INTO FINPAGFORDEFLINKCTACORR (PK_PAGFORDEFLINKCTACORR, FK_PAGFORDEF, "
                                        "FK_CONTACORRENTE) VALUES (:K, :K, :C)"),
                    {{"K", chave}, {"C", conta}});
    }

    void Titulos(const QList<Titulo>& titulos)
    {
        for (const Titulo& t : titulos) {
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, "
                                       "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, VALORDESCONTO, FK_CONTACORRENTE) "
                                       "VALUES (:K, 1, :F, :N, :R, 'R$', 100, :S, 1000, '2026-03-02', '2026-03-02', "
                                       ":V, :P, CAST(:VALOR AS NUMERIC(18,4)), CAST(:D AS NUMERIC(18,4)), 2)"),
                        {{"K", t.chave},
                         {"F", t.fornecedor},
                         {"N", QStringLiteral("NF-%1").arg(t.chave, 3, 10, QLatin1Char('0'))},
                         {"R", QStringLiteral("REF%1").arg(t.chave)},
                         {"S", t.situacao},
                         {"V", QDate::fromString(QString::fromLatin1(t.vencimento), Qt::ISODate)},
                         {"P", QDate::fromString(QString::fromLatin1(t.vencimento), Qt::ISODate)},
                         {"VALOR", t.valor},
                         {"D", t.desconto}});
            if (!t.instrucao)
                continue;
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCPAGINSTRPAGTO (PK_CPAGINSTRPAGTO, FK_CPAG, SITUACAO, "
                                       "MODALIDADEPAGTO, TIPOMOVIMENTO, FK_BANCOS, AGENCIANRO, AGENCIADIG, CTACORRNRO, "
                                       "CTACORRDIG, NUMERONOBANCO, DTEFETIVACAOPAGTO, CODIGOBARRAS, DOCTIPO, "
                                       "DOCFINALIDADE, DOCTIPOCONTA) VALUES (:K, :K, :S, :M, '0', :B, :A, '7', :C, "
                                       "'1', NULL, :E, :CB, :DT, :DF, :DC)"),
                        {{"K", t.chave},
                         {"S", t.instrucao},
                         {"M", t.modalidade},
                         {"B", t.banco},
                         {"A", t.agencia},
                         {"C", t.conta},
                         {"E", t.efetivacao ? QVariant(QDate::fromString(QString::fromLatin1(t.efetivacao),
                                                                         Qt::ISODate))
                                            : QVariant()},
                         {"CB", t.codigoBarras ? QVariant(QString::fromLatin1(t.codigoBarras)) : QVariant()},
                         {"DT", t.docTipo ? QVariant(QString::fromLatin1(t.docTipo)) : QVariant()},
                         {"DF", t.docTipo ? QVariant(QStringLiteral("01")) : QVariant()},
                         {"DC", t.docTipo ? QVariant(QStringLiteral("01")) : QVariant()}});
        }
    }

    // The file's lines, each checked to be `largura` bytes ended by CR LF.
    static QList<QByteArray> Linhas(const QByteArray& tudo, int largura)
    {
        EXPECT_TRUE(tudo.endsWith("\r\n"));
        QList<QByteArray> linhas = tudo.split('\n');
        linhas.removeLast();
        for (QByteArray& l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
            EXPECT_EQ(l.size(), largura) << l.constData();
        }
        return linhas;
    }

    static QByteArray Le(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

}  // namespace pagforteste

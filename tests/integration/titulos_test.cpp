// The title file: one line, one title (or one apportionment), committed by
// itself; a line that fails says why and leaves nothing behind.
#include "integfinanceirohandle.h"

#include "fintestes.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// Exercises the finance integration handle that imports one semicolon-separated line at a time as
// a receivable title, a payable title or a payable apportionment, reporting the outcome as text.
// The free tests check field splitting and value and date parsing; the fixture seeds a client, a
// supplier, two appropriations, two cost centres and a cash account, then feeds lines through
// Receber or Pagar and reads the stored rows back as pipe-joined SQL strings. The pesquisa
// argument picks how the partner is found: 0 by reference, 1 by CNPJ, 2 by code. Every failing
// case checks that the title count did not change. PrintTo sits in Qt's namespace so gtest finds
// it by argument-dependent lookup and prints mismatched QStrings as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The success text continues after this prefix, so results are compared with startsWith.
const QString kSucesso = QStringLiteral("Integração realizada com sucesso em: ");

class Titulos : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, REFERENCIA, CPF) "
            "VALUES (100, 'CLIENTE', '1', 'C100', '11222333000181')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, REFERENCIA, CPF) "
            "VALUES (200, 'FORNECEDOR', '1', 'F200', '99888777000166')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (1, 'TVENDAS', 'VENDAS')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (2, 'TALUGUEL', 'ALUGUEL')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, APELIDO, DESCRICAO) VALUES (5, '01', 'ADM', 'ADM')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, APELIDO, DESCRICAO) VALUES (6, '02', 'FAB', 'FAB')",
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1, FK_CONTACORRENTE_CPAG = 1, FK_INDICE = 'R$' "
            "WHERE PK_PREFERENCIA = 1",
        });
    }

    // Returns the first column as text; Conta relies on toInt, which gives 0 for text that is not
    // a number.
    QString Um(const QString& sql) { return fintestes::Coluna(m_db.Connection(), sql); }
    int Conta(const QString& sql) { return Um(sql).toInt(); }

    // A new handle is built for each line with the chosen search mode; the outcome comes back
    // through the resultado reference.
    static QString Receber(int pesquisa, const char* linha)
    {
        QString resultado;
        TIntegFinanceiroHandle(pesquisa).ImportaReceber(QString::fromUtf8(linha), resultado);
        return resultado;
    }
    // Same as Receber, for payable titles and apportionment lines.
    static QString Pagar(int pesquisa, const char* linha)
    {
        QString resultado;
        TIntegFinanceiroHandle(pesquisa).ImportaPagar(QString::fromUtf8(linha), resultado);
        return resultado;
    }

    TKxTestDatabase m_db;
};

TEST(TitulosLinha, CamposSeparadosComoOArquivoOsTraz)
{
    // Leading blanks are trimmed but trailing ones kept ("  b " gives "b "), empty fields are
    // dropped, single or double quotes protect a semicolon and are removed, CR/LF is stripped and
    // an empty line gives no fields.
    const struct {
        const char* linha;
        QStringList campos;
    } casos[] = {
        {"10;01/02/2026;10.5", {"10", "01/02/2026", "10.5"}},
        {"  a;  b ;c", {"a", "b ", "c"}},
        {"a;;b;", {"a", "b"}},  // an empty field is dropped
        {"\"x;y\";'z;w';v", {"x;y", "z;w", "v"}},
        {"a;b\r\n", {"a", "b"}},
        {"", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        EXPECT_EQ(TIntegFinanceiroHandle::SeparaCampos(QString::fromUtf8(caso.linha)), caso.campos);
    }
}

TEST(TitulosLinha, ValoresEDatasDaRegiao)
{
    // A comma is the decimal separator: "1234,56" parses to 1234.56 and " 7 " to 7.00; any
    // grouping separator, letter or second comma is rejected with the value quoted in the message.
    EXPECT_EQ(fintestes::Txt(TIntegFinanceiroHandle::Valor(QStringLiteral("1234,56"))), QStringLiteral("1234.56"));
    EXPECT_EQ(fintestes::Txt(TIntegFinanceiroHandle::Valor(QStringLiteral(" 7 "))), QStringLiteral("7.00"));
    for (const char* ruim : {"1.234,56", "1,234.56", "12a", "", "1,2,3"}) {
        SCOPED_TRACE(ruim);
        EXPECT_EQ(fintestes::MensagemDe([&] { TIntegFinanceiroHandle::Valor(QString::fromLatin1(ruim)); }),
                  QStringLiteral("-\"%1\" não é um valor válido.").arg(QString::fromLatin1(ruim)));
    }
    // Day first without padding: "5/3/2026" is 5 March; an impossible day, ISO order, a missing
    // year and "NULL" are all rejected.
    EXPECT_EQ(TIntegFinanceiroHandle::Data(QStringLiteral("5/3/2026")), QDate(2026, 3, 5));
    for (const char* ruim : {"31/02/2026", "2026-03-05", "05/03", "NULL"}) {
        SCOPED_TRACE(ruim);
        EXPECT_EQ(fintestes::MensagemDe([&] { TIntegFinanceiroHandle::Data(QString::fromLatin1(ruim)); }),
                  QStringLiteral("-\"%1\" não é uma data válida.").arg(QString::fromLatin1(ruim)));
    }
}

TEST_F(Titulos, LinhasAReceber)
{
    // Long lines carry eleven fields starting with type 10 or 11; the "linha curta" cases have
    // nine and no type. Centre code "01" maps to key 5, and a NULL description is stored as an
    // empty string, not as SQL NULL.
    const struct {
        const char* nome;
        int pesquisa;
        const char* linha;
        const char* resultado;  // the start of the result
        const char* titulo;     // NUMDOCTO|FK_CLIFOR|VALORPARCELA|DESCRICAO|DTLIQUIDACAO|VALORBRUTORECEBIDO, or ""
        const char* rateio;     // FK_APROPFINAN|FK_CENTROCUSTO|VALORRATEIO, or ""
    } casos[] = {
        {"por referência, com rateio e centro", 0,
         "10;10/03/2026;1234.56;1;C100;01/03/2026;VENDA A;TVENDAS;X;NF1;01", "Integração realizada", "NF1|100|1234.56|VENDA A|<null>|0.00",
         "1|5|1234.56"},
        {"por CNPJ, descrição NULL, sem rateio", 1,
         "11;10/03/2026;50;1;11222333000181;01/03/2026;NULL;NULL;X;NF2;NULL", "Integração realizada",
         "NF2|100|50.00||<null>|0.00", ""},
        {"por código", 2, "10;10/03/2026;7,5;1;100;01/03/2026;D;TVENDAS;X;NF3;NULL", "Integração realizada",
         "NF3|100|7.50|D|<null>|0.00", "1|<null>|7.50"},
        {"só o primeiro ponto vira vírgula", 0, "10;10/03/2026;1.234.56;1;C100;01/03/2026;D;NULL;X;NF4;NULL",
         "Falha na Integração: -\"1,234.56\" não é um valor válido.", "", ""},
        {"cliente por referência que não existe", 0, "10;10/03/2026;1;1;C999;01/03/2026;D;NULL;X;NF5;NULL",
         "Cliente não encontrado por referência na base do Kova", "", ""},
        {"fornecedor não é cliente", 0, "10;10/03/2026;1;1;F200;01/03/2026;D;NULL;X;NF5;NULL",
         "Cliente não encontrado por referência na base do Kova", "", ""},
        {"código que não é número não entra no SQL", 2,
         "10;10/03/2026;1;1;100 OR 1=1;01/03/2026;D;NULL;X;NF6;NULL",
         "Falha na Integração: -Código de cliente/fornecedor \"100 OR 1=1\" inválido.", "", ""},
        {"CNPJ que não existe", 1, "10;10/03/2026;1;1;000;01/03/2026;D;NULL;X;NF7;NULL",
         "Cliente não encontrado por CNPJ na base do Kova", "", ""},
        {"apropriação desconhecida", 0, "10;10/03/2026;1;1;C100;01/03/2026;D;XYZ;X;NF8;NULL",
         "Falha na Integração: -Apropriação \"XYZ\" não encontrada.", "", ""},
        {"centro de custo desconhecido", 0, "10;10/03/2026;1;1;C100;01/03/2026;D;TVENDAS;X;NF8;99",
         "Falha na Integração: -Centro de custo \"99\" não encontrado.", "", ""},
        {"empresa desconhecida", 0, "10;10/03/2026;1;9;C100;01/03/2026;D;NULL;X;NF9;NULL",
         "Falha na Integração: -Empresa \"9\" não encontrada.", "", ""},
        {"tipo desconhecido", 0, "12;10/03/2026;1;1;C100;01/03/2026;D;NULL;X;NF9;NULL",
         "Falha na Integração: Linha não definida como Titulo a Receber - 10 / 11", "", ""},
        {"data ruim", 0, "10;32/03/2026;1;1;C100;01/03/2026;D;NULL;X;NF9;NULL",
         "Falha na Integração: -\"32/03/2026\" não é uma data válida.", "", ""},
        {"linha curta liquidada", 1, "10/03/2026;80,10;1;11222333000181;01/03/2026;CURTA;TVENDAS;15/03/2026;NC1",
         "Integração realizada", "NC1|100|80.10|CURTA|2026-03-15|80.10", "1|<null>|80.10"},
        {"linha curta aberta por referência", 0, "10/03/2026;9;1;C100;01/03/2026;NULL;NULL;NULL;NC2",
         "Integração realizada", "NC2|100|9.00||<null>|0.00", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The count taken before the import is what an empty titulo case must find afterwards.
        const int antes = Conta(QStringLiteral("SELECT COUNT(*) FROM FINCREC"));
        const QString resultado = Receber(caso.pesquisa, caso.linha);
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(caso.resultado))) << resultado.toStdString();
        if (*caso.titulo == 0) {
            EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINCREC")), antes);
            continue;
        }
        // The document number is the first pipe-separated part of the expected titulo string and
        // finds the stored title's key.
        const QString numero = QString::fromUtf8(caso.titulo).section(u'|', 0, 0);
        const QString pk = Um(QStringLiteral("SELECT PK_CREC FROM FINCREC WHERE NUMDOCTO = '%1'").arg(numero));
        EXPECT_EQ(Um(QStringLiteral("SELECT NUMDOCTO || '|' || FK_CLIFOR || '|' || CAST(VALORPARCELA AS NUMERIC(18,2)) "
                                    "|| '|' || COALESCE(DESCRICAO, '<null>') || '|' || COALESCE(CAST(DTLIQUIDACAO AS "
                                    "VARCHAR(10)), '<null>') || '|' || COALESCE(CAST(CAST(VALORBRUTORECEBIDO AS "
                                    "NUMERIC(18,2)) AS VARCHAR(20)), '<null>') FROM FINCREC WHERE PK_CREC = %1")
                         .arg(pk)),
                  QString::fromUtf8(caso.titulo));
        // Company 1, the fixed type and origin codes, account 1 from the preference and the due
        // date from the line's second date are the same for every stored receivable.
        EXPECT_EQ(Um(QStringLiteral("SELECT FK_EMPRESAS || '|' || FK_TIPODOC || '|' || FK_ORIGEMDOC || '|' || "
                                    "FK_CONTACORRENTE || '|' || DTVENCIMENTO FROM FINCREC WHERE PK_CREC = %1")
                         .arg(pk)),
                  QStringLiteral("1|100|1000|1|2026-03-10"));
        // LIST over no rows gives NULL, which Um returns as "<null>"; it is mapped to the empty
        // string that marks a case with no apportionment.
        const QString rateio = Um(QStringLiteral("SELECT LIST(FK_APROPFINAN || '|' || COALESCE(FK_CENTROCUSTO, '<null>') "
                                                 "|| '|' || CAST(VALORRATEIO AS NUMERIC(18,2))) FROM FINCRECAPROPRATEIO "
                                                 "WHERE FK_CREC = %1")
                                      .arg(pk));
        EXPECT_EQ(rateio == QStringLiteral("<null>") ? QString() : rateio, QString::fromUtf8(caso.rateio));
    }
}

TEST_F(Titulos, NumeroPadraoVemDoClienteOuEUm)
{
    // A short line without a number: "1" for a client without titles, then
    // the number of one of the client's titles, which the finance layer
    // refuses as repeated.
    EXPECT_TRUE(Receber(0, "10/03/2026;1;1;C100;01/03/2026;NULL;NULL;NULL").startsWith(kSucesso));
    // The first numberless title of a client without titles is numbered "1".
    EXPECT_EQ(Um(QStringLiteral("SELECT LIST(NUMDOCTO) FROM FINCREC")), QStringLiteral("1"));
    const QString segundo = Receber(0, "10/03/2026;2;1;C100;01/03/2026;NULL;NULL;NULL");
    // The second gets the client's existing number, so the finance layer refuses it and nothing
    // more is stored.
    EXPECT_EQ(segundo, QStringLiteral("Falha na Integração: -Erro na geração de lançamentos em Contas a Receber: "
                                      "Documento já cadastrado para este cliente ! [NUMDOCTO,NUMDOCTO,Error]"));
    EXPECT_EQ(Um(QStringLiteral("SELECT LIST(NUMDOCTO) FROM FINCREC")), QStringLiteral("1"));
}

TEST_F(Titulos, LinhasAPagar)
{
    // Payable lines have twelve fields: field 11 is the cost-centre code ("02" maps to key 6) and
    // field 12 the reference period, "03/2026" giving MESREF 03 and ANOREF 2026; DTENTRADA comes
    // from the line's second date.
    const struct {
        const char* nome;
        int pesquisa;
        const char* linha;
        const char* resultado;
        const char* titulo;  // NUMDOCTO|FK_CLIFOR|VALORPARCELA|DESCRICAO|MESREF|ANOREF|DTENTRADA, or ""
        const char* rateio;
    } casos[] = {
        {"por referência com rateio", 0, "20;10/03/2026;100,25;1;F200;01/03/2026;ALUGUEL MAR;TALUGUEL;X;P1;02;03/2026",
         "Integração realizada", "P1|200|100.25|ALUGUEL MAR|03|2026|2026-03-01", "2|6|100.25"},
        {"por CNPJ sem rateio", 1, "20;10/03/2026;5;1;99888777000166;01/03/2026;NULL;NULL;X;P2;NULL;04/2026",
         "Integração realizada", "P2|200|5.00||04|2026|2026-03-01", ""},
        {"por código", 2, "20;10/03/2026;5;1;200;01/03/2026;D;NULL;X;P3;NULL;04/2026", "Integração realizada",
         "P3|200|5.00|D|04|2026|2026-03-01", ""},
        {"código que não existe", 2, "20;10/03/2026;5;1;999;01/03/2026;D;NULL;X;P4;NULL;04/2026",
         "Fornecedor não encontrado  na base do Kova", "", ""},
        {"cliente não é fornecedor", 0, "20;10/03/2026;5;1;C100;01/03/2026;D;NULL;X;P4;NULL;04/2026",
         "Fornecedor não encontrado por referência na base do Kova", "", ""},
        {"valor com ponto", 0, "20;10/03/2026;5.5;1;F200;01/03/2026;D;NULL;X;P4;NULL;04/2026",
         "Falha na Integração: -\"5.5\" não é um valor válido.", "", ""},
        {"sem a referência do período", 0, "20;10/03/2026;5;1;F200;01/03/2026;D;NULL;X;P4;NULL",
         "Falha na Integração: -Campo 12 não informado na linha.", "", ""},
        {"outro tipo", 0, "10;10/03/2026;5;1;F200;01/03/2026;D;NULL;X;P4;NULL;04/2026",
         "Falha na Integração: Linha não definida como Titulo a Pagar / Rateio - 20 / 21", "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int antes = Conta(QStringLiteral("SELECT COUNT(*) FROM FINCPAG"));
        const QString resultado = Pagar(caso.pesquisa, caso.linha);
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(caso.resultado))) << resultado.toStdString();
        if (*caso.titulo == 0) {
            EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), antes);
            continue;
        }
        const QString numero = QString::fromUtf8(caso.titulo).section(u'|', 0, 0);
        const QString pk = Um(QStringLiteral("SELECT PK_CPAG FROM FINCPAG WHERE NUMDOCTO = '%1'").arg(numero));
        EXPECT_EQ(Um(QStringLiteral("SELECT NUMDOCTO || '|' || FK_CLIFOR || '|' || CAST(VALORPARCELA AS NUMERIC(18,2)) "
                                    "|| '|' || COALESCE(DESCRICAO, '<null>') || '|' || MESREF || '|' || ANOREF || '|' "
                                    "|| DTENTRADA FROM FINCPAG WHERE PK_CPAG = %1")
                         .arg(pk)),
                  QString::fromUtf8(caso.titulo));
        const QString rateio = Um(QStringLiteral("SELECT LIST(FK_APROPFINAN || '|' || COALESCE(FK_CENTROCUSTO, '<null>') "
                                                 "|| '|' || CAST(VALORRATEIO AS NUMERIC(18,2))) FROM FINCPAGAPROPRATEIO "
                                                 "WHERE FK_CPAG = %1")
                                      .arg(pk));
        EXPECT_EQ(rateio == QStringLiteral("<null>") ? QString() : rateio, QString::fromUtf8(caso.rateio));
    }
}

TEST_F(Titulos, RateioDeUmTituloGuardado)
{
    // The title's own appropriation and centre "01" give one apportionment of the full 100.00 with
    // no note.
    ASSERT_TRUE(Pagar(0, "20;10/03/2026;100;1;F200;01/03/2026;D;TALUGUEL;X;ab-1;01;03/2026").startsWith(kSucesso));
    const QString rateios = QStringLiteral(
        "SELECT LIST(FK_APROPFINAN || '|' || COALESCE(FK_CENTROCUSTO, '<null>') || '|' || CAST(VALORRATEIO AS "
        "NUMERIC(18,2)) || '|' || COALESCE(OBS, '<null>')) FROM FINCPAGAPROPRATEIO");
    EXPECT_EQ(Um(rateios), QStringLiteral("2|5|100.00|<null>"));

    // The number is matched in upper case; the file's text as it comes.
    EXPECT_EQ(Pagar(0, "21;1;ab-1;TVENDAS;02;100;PRIMEIRA"),
              QStringLiteral("Titulo não encontrado para fazer o rateio da Aprops."));
    EXPECT_TRUE(Pagar(0, "21;1;AB-1;TVENDAS;02;60;PRIMEIRA").startsWith(kSucesso));
    EXPECT_TRUE(Pagar(0, "21;1;AB-1;TALUGUEL;01;40;SEGUNDA").startsWith(kSucesso));
    // Each accepted line replaces the title's apportionments: after 60 then 40 only the 40.00 row
    // with SEGUNDA is left.
    EXPECT_EQ(Um(rateios), QStringLiteral("2|5|40.00|SEGUNDA"));

    // A row the finance layer refuses after the old rows went: they stay.
    const QString falha = Pagar(0, "21;1;AB-1;TVENDAS;02;0;ZERO");
    EXPECT_TRUE(falha.startsWith(QStringLiteral("Falha na Integração: "))) << falha.toStdString();
    EXPECT_EQ(Um(rateios), QStringLiteral("2|5|40.00|SEGUNDA"));
    // An unknown appropriation, an unknown centre and a non-numeric company each fail and leave
    // the rows unchanged.
    for (const char* ruim : {"21;1;AB-1;XX;02;10;A", "21;1;AB-1;TVENDAS;77;10;A", "21;X;AB-1;TVENDAS;02;10;A"}) {
        SCOPED_TRACE(ruim);
        EXPECT_TRUE(Pagar(0, ruim).startsWith(QStringLiteral("Falha na Integração: -")));
        EXPECT_EQ(Um(rateios), QStringLiteral("2|5|40.00|SEGUNDA"));
    }
}

} // namespace

namespace {

// A title file read again: each title is refused as already there.
TEST_F(Titulos, ArquivoLidoDeNovoNaoDuplicaTitulos)
{
    // The same payable and receivable lines, imported twice, must each fail the second time and
    // leave one title apiece.
    const char* pagar = "20;10/03/2026;5;1;F200;01/03/2026;D;NULL;X;PX;NULL;03/2026";
    const char* receber = "10;10/03/2026;5;1;C100;01/03/2026;D;NULL;X;RX;NULL";
    ASSERT_TRUE(Pagar(0, pagar).startsWith(kSucesso));
    ASSERT_TRUE(Receber(0, receber).startsWith(kSucesso));
    const QString p2 = Pagar(0, pagar);
    const QString r2 = Receber(0, receber);
    EXPECT_TRUE(p2.startsWith(QStringLiteral("Falha na Integração: "))) << p2.toStdString();
    EXPECT_TRUE(r2.startsWith(QStringLiteral("Falha na Integração: "))) << r2.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINCPAG")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINCREC")), 1);
}

} // namespace

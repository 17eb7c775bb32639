// The queries of outgoing notes and of the trade-bill printing, run against a
// small set of notes: what each returns, the note list's conditions and the
// salesman's portfolio, the income tax accumulated per day and client root,
// the state consumer-invoice export and the instalments of a note to print.
#include "documentos_fixture.h"

#include "duplicatasdao.h"
#include "notasaida.h"
#include "notasaidadao.h"

#include "cooperador.h"
#include "kxdataset.h"

#include <QDate>

namespace {

// Tables of areas that are not built yet, as far as these queries read them.
// Each is created, or given the missing columns, only in the test database.
struct TTabelaDeOutraArea {
    const char* Nome;
    QStringList Colunas; // "NOME TIPO"
};

const TTabelaDeOutraArea kTabelasDeOutrasAreas[] = {
    {"NOTASAIDASTATUS", {"PK_NOTASAIDASTATUS INTEGER NOT NULL", "DESCRICAO VARCHAR(60)"}},
    {"NOTAELETRONICA", {"PK_NOTAELETRONICA INTEGER NOT NULL", "FK_PEDIDONOTA INTEGER", "NUMERONFE VARCHAR(20)"}},
    {"NFE",
     {"PK_PEDIDONOTA INTEGER NOT NULL", "TEXTORETORNO VARCHAR(1000)", "NUMERORECIBO VARCHAR(30)",
      "NUMPROTOCOLOREC VARCHAR(30)", "CONTINGENCIA INTEGER"}},
    {"FINSITUACAO", {"PK_SITUACAO INTEGER NOT NULL", "DESCRICAO VARCHAR(60)"}},
    {"FINCREC",
     {"PK_CREC INTEGER NOT NULL", "FK_EMPRESAS INTEGER", "FK_CLIFOR INTEGER", "NUMDOCTO VARCHAR(30)", "DTEMISSAO DATE",
      "DTVENCIMENTO DATE", "VALORPARCELA NUMERIC(15,2)", "FK_SITUACAO INTEGER", "FK_ORIGEMDOC INTEGER",
      "FK_ORIGEMDOCID INTEGER"}},
    {"FINPREFERENCIA", {"PK_PREFERENCIA INTEGER NOT NULL", "LAYOUTMATRICDUPLICATA VARCHAR(20)"}},
    {"LAYOUTSXML", {"PK_LAYOUTSXML VARCHAR(20) NOT NULL", "NOME VARCHAR(100)"}},
    {"IMPOSTORETIDO", {"PK_IMPOSTORETIDO INTEGER NOT NULL", "FK_NOTAFISCAL INTEGER"}},
    {"FATCONTRATOSERVICO", {"PK_CONTRATOSERVICO INTEGER NOT NULL", "FK_CLIFOR INTEGER", "NUMERO VARCHAR(20)"}},
    {"FATPREFATURAMENTO",
     {"PK_PREFATURAMENTO INTEGER NOT NULL", "FK_CONTRATOSERVICO INTEGER", "FK_EQUIPAMENTO INTEGER",
      "FK_PRODUTO VARCHAR(30)", "DESCRICAO VARCHAR(100)", "DATAFATURAMENTO DATE"}},
    {"PREFATITEMNOTALINK",
     {"PK_PREFATITEMNOTALINK INTEGER NOT NULL", "FK_ITEMNOTA INTEGER", "FK_PREFATURAMENTO INTEGER"}},
    {"COMISSAO", {"PK_COMISSAO INTEGER NOT NULL", "FK_VENDEDOR INTEGER", "VALORCOMISSAO NUMERIC(15,2)"}},
    {"COMISSAOITEMNOTALINK", {"FK_COMISSAO INTEGER NOT NULL", "FK_ITEMPEDIDONOTA INTEGER"}},
    {"COMISSAOLINKCPAG", {"FK_COMISSAO INTEGER NOT NULL", "FK_CPAG INTEGER"}},
};

// The rows of a statement, opened on the default connection.
std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    return query;
}

// One column of every row, as text ("" for null).
QStringList Coluna(const TSqlComando& comando, const QString& coluna)
{
    QStringList valores;
    std::unique_ptr<TKxDataSet> query = Abre(comando);
    for (query->First(); !query->Eof(); query->Next()) {
        TKxField* campo = query->FieldByName(coluna);
        valores << (campo->IsNull() ? QString() : campo->AsString().trimmed());
    }
    return valores;
}

QString Valor(const TSqlComando& comando, const QString& coluna)
{
    const QStringList valores = Coluna(comando, coluna);
    return valores.isEmpty() ? QStringLiteral("<sem linhas>") : valores.first();
}

#define IR_COLUNAS "(FK_PEDIDONOTA, FK_EMPRESA, CNPJ, VLRIR, DTEMISSAO, STATUS, FK_PEDIDONOTARETIDA)"

} // namespace

class NotaConsultasTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        CriaTabelasDeOutrasAreas();
        m_db.Execute({
            "UPDATE ALLCLIFOR SET CPF = '12345678000190', FONE = '2133334444' WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (101, 'FILIAL DO CLIENTE', '1', "
            "'12345678000270')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (102, 'O''BRIEN LTDA', '1', "
            "'99888777000155')",
            "UPDATE FATOPERNOTA SET VENDA = '1', SENTIDO = 'S' WHERE PK_OPERNOTA = 1",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (3, 'COMPRA', 'E')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('S1', 'SERIE UM')",
            "DELETE FROM NOTASAIDASTATUS",
            "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (1, 'Digitada')",
            "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida')",
            "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (4, 'Cancelada')",
            "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (9, 'Aguardando emissão')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (1, '84713012')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL) "
            "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO) "
            "VALUES ('S001', 'SERVICO UM', 'S UM', 'S')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ALIQISS) VALUES ('MS', 'SERVICO', 5)",
        });
        // Outgoing notes of company 1 (and one of company 2), in the statuses the queries tell apart.
        Nota(1, 1, 100, "000009", 2, "2026-03-01", "500");
        Nota(2, 1, 100, "000010", 2, "2026-03-02", "1500");
        Nota(3, 1, 101, "000011", 4, "2026-03-03", "800");
        Nota(4, 1, 102, "000012", 1, nullptr, "90", "2026-03-04");
        Nota(5, 2, 100, "000010", 2, "2026-03-02", "100");
        Nota(6, 1, 100, "000013", 9, nullptr, "60", "2026-03-06");
        m_db.Execute({
            "UPDATE PEDIDONOTA SET TOTALPRODUTO = 1400, TOTALSERVICO = 100, TOTALDESCONTOITEM = 0, PERCDESCONTO = 10, "
            "FK_TRANSP = 100 WHERE PK_PEDIDONOTA = 2",
            "UPDATE NOTASAIDA SET DATACANCELAMENTO = '2026-03-05' WHERE PK_PEDIDONOTA = 3",
            "UPDATE NOTASAIDA SET FK_TABPRECO = 8, FK_CONTATOCLIFOR = 1 WHERE PK_PEDIDONOTA = 2",
            // An own-issue incoming note: its discount is computed whenever it has a percentage.
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TIPODOCUMENTO, "
            "TOTALGERAL, TOTALPRODUTO, TOTALSERVICO, TOTALDESCONTOITEM, PERCDESCONTO) "
            "VALUES (7, 1, 101, 3, '000020', '3', 2000, 2000, 0, 40, 5)",
            "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (7, 'S1', '2026-03-02')",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, EMISSAOPROPRIA) VALUES (7, 4, '1')",
            // Items.
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, FK_MACRO, NUMEROITEM, "
            "QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, FK_CLASFISCAL) "
            "VALUES (21, 2, 'P001', '5102', 'M1', 1, 2, 700, 1400, 1400, 1)",
            "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA, FK_LOCALESTQORIG) VALUES (21, 4)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, FK_MACRO, NUMEROITEM, "
            "QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO) VALUES (22, 2, 'S001', '5933', 'MS', 2, 1, 100, 100, "
            "100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, NUMEROITEM, "
            "QUANTIDADE) "
            "VALUES (11, 1, 'P001', '5102', 1, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, NUMEROITEM, "
            "QUANTIDADE) "
            "VALUES (31, 3, 'P001', '6102', 1, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, NUMEROITEM, "
            "QUANTIDADE) "
            "VALUES (51, 5, 'P001', '5102', 1, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, NUMEROITEM, "
            "QUANTIDADE) "
            "VALUES (71, 7, 'P001', '1102', 1, 1)",
            // Item 11 gives back one unit of item 21.
            "INSERT INTO ITEMNOTALINK (PK_ITEMNOTALINK, FK_ITEMNOTA, FK_ITEMNOTADEST, QUANTIDADE) VALUES (1, 11, 21, "
            "1)",
            // Sales orders of client 100: item 501 became note item 21.
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO, DATAGERACAO, "
            "TOTALGERAL, TOTALGERALFINANCEIRO) VALUES (50, 1, 100, 'PED50', '2', '2026-02-20', 300, 300)",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (50, 3)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO, "
            "TOTALGERALFINANCEIRO) "
            "VALUES (52, 1, 100, 'PED52', '2', 200)",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (52, 5)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO, "
            "TOTALGERALFINANCEIRO) "
            "VALUES (53, 1, 100, 'PED53', '2', 999)",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (53, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, NUMEROITEM) "
            "VALUES (501, 50, 'P001', 1)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 21, 501)",
            // The order's lot left the stock: its note has lots of the order.
            "INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO) VALUES (1, 'L1', 'P001')",
            "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
            "VALUES (1, 1, 'PD', 50, 'S', 1)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, DATAENTRADA) VALUES (1, '2026-01-10')",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, DESCRICAO) "
            "VALUES (1, 'SERIE-001', 1, 'Serial')",
            "INSERT INTO GRUPOLOTEREGISTROIMAGENS (PK_GRUPOLOTEREGISTROIMAGENS, FK_GRUPOLOTEREGISTRO, CAMINHOIMAGEM) "
            "VALUES (1, 1, '/srv/serie001.pdf')",
            "INSERT INTO ITEMPEDIDOGRUPOLOTEREGISTRO (PK_ITEMPEDIDOGRUPOLOTEREGISTRO, FK_ITEMPEDIDO, "
            "FK_GRUPOLOTEREGISTRO) VALUES (1, 21, 1)",
            // The service item came from contract 33.
            "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO) VALUES (1, 33)",
            "INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) VALUES (1, 22, "
            "1)",
            // Messages, cost centres, salesman shares, commissions.
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO) VALUES (1, 'UM')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO) VALUES (2, 'DOIS')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO) VALUES (3, 'TRES')",
            "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, MENSAGEM, ORDEM) "
            "VALUES (1, 2, 'SEGUNDA', 2)",
            "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, MENSAGEM, ORDEM) "
            "VALUES (2, 2, 'PRIMEIRA', 1)",
            "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
            "VALUES (1, 10, 21, 2)",
            "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR) VALUES (1, 2, 200)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (1, 21, 200)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (2, 22, 200)",
            "INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR) VALUES (70, 200)",
            "INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR) VALUES (71, 200)",
            "INSERT INTO COMISSAOITEMNOTALINK (FK_COMISSAO, FK_ITEMPEDIDONOTA) VALUES (70, 21)",
            "INSERT INTO COMISSAOITEMNOTALINK (FK_COMISSAO, FK_ITEMPEDIDONOTA) VALUES (71, 22)",
            "INSERT INTO COMISSAOLINKCPAG (FK_COMISSAO, FK_CPAG) VALUES (70, 555)",
            // Pre-billing of contract 40 behind item 21.
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO) VALUES (40, 100, 'CT-40')",
            "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, FK_PRODUTO, "
            "DESCRICAO, DATAFATURAMENTO) VALUES (60, 40, 5, 'S001', 'MANUTENCAO', '2026-03-10')",
            "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_PRODUTO, DATAFATURAMENTO) "
            "VALUES (61, 40, 'S001', '2026-04-10')",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (1, 21, 60)",
            // Receivable titles: three instalments of note 2, one of note 1, one of the
            // cancelled note and one of the other company.
            "UPDATE OR INSERT INTO FINSITUACAO (PK_SITUACAO, DESCRICAO) VALUES (1, 'Aberto') MATCHING (PK_SITUACAO)",
            "UPDATE OR INSERT INTO FINSITUACAO (PK_SITUACAO, DESCRICAO) VALUES (2, 'Liquidado') MATCHING (PK_SITUACAO)",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL, CELULAR) "
            "VALUES (1, 100, 'COMPRAS', 'compras@cliente.com.br', '21999990000')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (901, 1, 100, '000010/1', '2026-03-02', "
            "'2026-04-02', 500, 1, 215, 2)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (902, 1, 100, '000010/2', '2026-03-02', "
            "'2026-05-02', 500, 1, 215, 2)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (903, 1, 100, '000010/3', '2026-03-02', "
            "'2026-06-02', 500, 2, 215, 2)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (904, 1, 100, '000009/1', '2026-03-01', "
            "'2026-03-31', 500, 1, 215, 1)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (905, 1, 101, '000011/1', '2026-03-03', "
            "'2026-04-03', 800, 1, 215, 3)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, DTVENCIMENTO, "
            "VALORPARCELA, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (906, 2, 100, '000010/1', '2026-03-02', "
            "'2026-04-02', 100, 1, 215, 5)",
            "UPDATE OR INSERT INTO FINPREFERENCIA (PK_PREFERENCIA, LAYOUTMATRICDUPLICATA) VALUES (1, 'DUP01') "
            "MATCHING (PK_PREFERENCIA)",
            "INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME) VALUES ('DUP01', 'Duplicata matricial')",
            // The note's NF-e and service e-invoice rows, and a withheld tax.
            "INSERT INTO NFE (PK_PEDIDONOTA, TEXTORETORNO, NUMERORECIBO, NUMPROTOCOLOREC, CONTINGENCIA) "
            "VALUES (2, 'Autorizado o uso da NF-e', '351000', '135260000000001', 1)",
            "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (1, 2, '77')",
            "INSERT INTO IMPOSTORETIDO (PK_IMPOSTORETIDO, FK_NOTAFISCAL) VALUES (1, 2)",
        });
    }

    void TearDown() override { GetCooperador()->SetId(0); }

    // An outgoing note of the series S1: header, note and outgoing-note rows.
    void Nota(int pk, int empresa, int cliente, const char* numero, int status, const char* emissao, const char* total,
              const char* geracao = "2026-03-01")
    {
        const QString data = emissao ? QStringLiteral("'%1'").arg(QLatin1String(emissao)) : QStringLiteral("NULL");
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, "
                           "TIPODOCUMENTO, TOTALGERAL, TOTALGERALFINANCEIRO, DATAGERACAO, HORAGERACAO) "
                           "VALUES (%1, %2, %3, 1, '%4', '4', %5, %5, '%6', '10:00')")
                .arg(pk)
                .arg(empresa)
                .arg(cliente)
                .arg(QLatin1String(numero), QLatin1String(total), QLatin1String(geracao)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (%1, 'S1', %2)")
                .arg(pk)
                .arg(data),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                .arg(pk)
                .arg(status),
        });
    }

    void CriaTabelasDeOutrasAreas()
    {
        for (const TTabelaDeOutraArea& tabela : kTabelasDeOutrasAreas) {
            const QString nome = QString::fromLatin1(tabela.Nome);
            const QVector<kxsql::TRow> existe = kxsql::Select(
                m_db.Connection(), QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"),
                {{"NOME", nome}});
            if (existe.isEmpty()) {
                m_db.Execute(
                    {QStringLiteral("CREATE TABLE %1 (%2)").arg(nome, tabela.Colunas.join(QStringLiteral(", ")))});
                continue;
            }
            for (const QString& coluna : tabela.Colunas) {
                const QString nomeColuna = coluna.section(QLatin1Char(' '), 0, 0);
                const QVector<kxsql::TRow> temColuna =
                    kxsql::Select(m_db.Connection(),
                                  QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :NOME "
                                                 "AND RDB$FIELD_NAME = :COLUNA"),
                                  {{"NOME", nome}, {"COLUNA", nomeColuna}});
                if (temColuna.isEmpty())
                    m_db.Execute({QStringLiteral("ALTER TABLE %1 ADD %2")
                                      .arg(nome, QString(coluna).remove(QStringLiteral(" NOT NULL")))});
            }
        }
    }
};

// Every query opens on the server and answers what the notes above hold.
TEST_F(NotaConsultasTest, CadaConsultaDevolveOQueAsNotasTem)
{
    struct TCaso {
        const char* Nome;
        std::function<TSqlComando()> Comando;
        QString Coluna;
        QStringList Esperado; // the column of every row, in order
    };
    const QDate marco1(2026, 3, 1), marco31(2026, 3, 31);
    const TCaso casos[] = {
        {"status", [] { return TNotaSaidaDAO::SqlStatusNotaSaida(); }, "PK_NOTASAIDASTATUS", {"1", "2", "4", "9"}},
        {"impressao sem filtros",
         [] { return TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1", 0, 0, QDate(), QDate()); },
         "PK_PEDIDONOTA",
         {"4", "6"}},
        {"impressao por data",
         [] { return TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1", 0, 0, QDate(2026, 3, 5), QDate(2026, 3, 31)); },
         "PK_PEDIDONOTA",
         {"6"}},
        {"impressao a partir de uma data, sem fim",
         [] { return TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1", 0, 0, QDate(2026, 3, 5), QDate()); },
         "PK_PEDIDONOTA",
         {"6"}},
        {"impressao ate um cliente, sem inicio",
         [] { return TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1", 0, 101, QDate(), QDate()); },
         "PK_PEDIDONOTA",
         {"6"}},
        {"impressao por cliente",
         [] { return TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1", 102, 102, QDate(), QDate()); },
         "NOME",
         {"O'BRIEN LTDA"}},
        {"canceladas",
         [=] { return TNotaSaidaDAO::SqlNotasCanceladasPeriodo(1, marco1, marco31); },
         "Número",
         {"000011"}},
        {"dados da copia", [] { return TNotaSaidaDAO::SqlDadosNotaCopia(2); }, "FK_TABPRECO", {"8"}},
        {"itens da copia", [] { return TNotaSaidaDAO::SqlItensNotaCopia(2); }, "FK_LOCALESTQORIG", {"4", ""}},
        {"por numero, so emitidas",
         [] { return TNotaSaidaDAO::SqlNotasPorNumero("000009", "000011", 1); },
         "ID",
         {"1", "2"}},
        {"pedidos da nota", [] { return TNotaSaidaDAO::SqlPedidosDaNota(2); }, "Número", {"PED50"}},
        {"devolucoes do item", [] { return TNotaSaidaDAO::SqlDevolucoesDoItem(11); }, "QTDDEVOLVIDA", {"1.0000"}},
        {"ultima compra", [] { return TNotaSaidaDAO::SqlUltimaCompra(1, 100); }, "ValorUltimaCompra", {"1500.00"}},
        {"maior compra", [] { return TNotaSaidaDAO::SqlMaiorCompra(1, 100); }, "DataMaiorCompra", {"2026-03-02"}},
        {"total em carteira", [] { return TNotaSaidaDAO::SqlTotalEmCarteira(1, 100); }, "TOTALEMCARTEIRA", {"500.00"}},
        {"mensagens na ordem", [] { return TNotaSaidaDAO::SqlMensagens(2); }, "MENSAGEM", {"PRIMEIRA", "SEGUNDA"}},
        {"mensagens padrao", [] { return TNotaSaidaDAO::SqlMensPadrao(" 1, 3 "); }, "DESCRICAO", {"UM", "TRES"}},
        {"mensagens padrao, lista vazia", [] { return TNotaSaidaDAO::SqlMensPadrao(""); }, "DESCRICAO", {}},
        {"centros de custo", [] { return TNotaSaidaDAO::SqlCentrosCustoItem(21); }, "FK_CENTROCUSTO", {"10"}},
        {"pre-faturamento do item", [] { return TNotaSaidaDAO::SqlPreFatItemNota(21); }, "FK_PREFATURAMENTO", {"60"}},
        {"pre-faturamento", [] { return TNotaSaidaDAO::SqlPreFaturamento(60); }, "FK_CONTRATOSERVICO", {"40"}},
        {"pre-faturamentos do contrato",
         [] { return TNotaSaidaDAO::SqlPreFatContrato(40, QDate(2026, 3, 10)); },
         "DESCRICAORED",
         {"S UM"}},
        {"titulos da nota",
         [] { return TNotaSaidaDAO::SqlTitulosDaNota(2); },
         "Situação",
         {"Aberto", "Aberto", "Liquidado"}},
        {"titulos fora da situacao 1", [] { return TNotaSaidaDAO::SqlTitulosNaoSituacao1(2); }, "ID", {"903"}},
        {"comissoes pagas", [] { return TNotaSaidaDAO::SqlComissoesDaNotaPagas(2); }, "FK_CPAG", {"555", ""}},
        {"vendedores do cabecalho", [] { return TNotaSaidaDAO::SqlVendedoresNota(2, true); }, "FK_VENDEDOR", {"200"}},
        {"vendedores dos itens",
         [] { return TNotaSaidaDAO::SqlVendedoresNota(2, false); },
         "FK_ITEMPEDIDONOTA",
         {"21", "22"}},
        {"aliquota de ISS", [] { return TNotaSaidaDAO::SqlAliqISS(2); }, "ALIQISS", {"5.0000"}},
        {"registros de lote",
         [] { return TNotaSaidaDAO::SqlRegistrosLoteItem("P001", 2); },
         "CAMINHOIMAGEM",
         {"/srv/serie001.pdf"}},
        {"registros de lote de outro produto",
         [] { return TNotaSaidaDAO::SqlRegistrosLoteItem("S001", 2); },
         "REGISTRO",
         {}},
        {"dados da NF-e", [] { return TNotaSaidaDAO::SqlDadosNFe(2); }, "NUMPROTOCOLOREC", {"135260000000001"}},
        {"itens para a NFP", [] { return TNotaSaidaDAO::SqlItensNFP(2, 1); }, "NCM", {"84713012", ""}},
        {"itens para a NFP, nota de saida lida como entrada",
         [] { return TNotaSaidaDAO::SqlItensNFP(2, 0); },
         "NCM",
         {}},
        {"layout da duplicata",
         [] { return TDuplicatasDAO::SqlLayoutDuplicata(1); },
         "LAYOUTMATRICDUPLICATA",
         {"DUP01"}},
        {"nome do layout", [] { return TDuplicatasDAO::SqlNomeLayout("DUP01"); }, "NOME", {"Duplicata matricial"}},
        {"notas com duplicata",
         [] { return TDuplicatasDAO::SqlNotasComDuplicata(); },
         "Numero Nota",
         {"000009", "000010", "000010"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Coluna(caso.Comando(), caso.Coluna), caso.Esperado);
    }
}

TEST_F(NotaConsultasTest, ConsultasQueDevolvemValor)
{
    EXPECT_EQ(TNotaSaidaDAO::GetDataLimiteSerie(1, "S1"), QDate(2026, 3, 3));
    EXPECT_EQ(TNotaSaidaDAO::GetDataLimiteSerie(1, "X"), QDate());
    EXPECT_TRUE(TNotaSaidaDAO::NotaTemLoteDoPedido(2));
    EXPECT_FALSE(TNotaSaidaDAO::NotaTemLoteDoPedido(1));
    EXPECT_EQ(TNotaSaidaDAO::GetContratoDaNota(2), 33);
    EXPECT_EQ(TNotaSaidaDAO::GetContratoDaNota(1), 0);
    EXPECT_EQ(TNotaSaidaDAO::GetEmailContatoTitulo(902), "compras@cliente.com.br");
    EXPECT_EQ(TNotaSaidaDAO::GetCelularContatoTitulo(902), "21999990000");
    EXPECT_EQ(TNotaSaidaDAO::GetEmailContatoTitulo(904), "");
    EXPECT_TRUE(TNotaSaidaDAO::PossuiImpostoRetido(2));
    EXPECT_FALSE(TNotaSaidaDAO::PossuiImpostoRetido(1));
    TNotaSaida nota;
    ASSERT_TRUE(nota.LoadByPk(2));
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlPreFaturamentoItem(&nota), "FK_PREFATURAMENTO"), "60");
    std::unique_ptr<TKxDataSet> status = TNotaSaidaDAO::GetStatusNotaSaida();
    EXPECT_EQ(status->RecordCount(), 4);
}

// The note list takes its conditions on its own columns, each value bound:
// a quote or a piece of SQL in a value is only looked for, never run.
TEST_F(NotaConsultasTest, ListaDeNotasFiltraPorColunasConhecidasComValoresLigados)
{
    using F = TNotaSaidaDAO::TFiltroNotaSaida;
    struct TCaso {
        const char* Nome;
        QVector<F> Filtro;
        QStringList Ids;
    };
    const TCaso casos[] = {
        {"sem filtro: as notas da empresa da sessao", {}, {"1", "2", "3", "4", "6"}},
        {"numero", {{"Número", TNotaSaidaDAO::cfIgual, "000010"}}, {"2"}},
        {"nome do cliente contem, sem caixa", {{"Nome Cliente", TNotaSaidaDAO::cfContem, "brien"}}, {"4"}},
        {"apostrofo no valor", {{"Nome Cliente", TNotaSaidaDAO::cfIniciaCom, "o'bri"}}, {"4"}},
        {"SQL no valor", {{"Número", TNotaSaidaDAO::cfIgual, "000010' OR '1'='1"}}, {}},
        {"SQL no valor de inicia com", {{"NUMERO", TNotaSaidaDAO::cfIniciaCom, "0' OR 1=1 --"}}, {}},
        {"total no formato brasileiro", {{"Total Geral", TNotaSaidaDAO::cfMaiorIgual, "1.000,00"}}, {"2"}},
        {"data como data", {{"Data Emissão", TNotaSaidaDAO::cfMenorIgual, QDate(2026, 3, 2)}}, {"1", "2"}},
        {"data digitada", {{"Data Emissão", TNotaSaidaDAO::cfIgual, "01/03/2026"}}, {"1"}},
        {"chave", {{"ID", TNotaSaidaDAO::cfIgual, "2"}}, {"2"}},
        {"status pela descricao", {{"Status", TNotaSaidaDAO::cfIgual, "cancelada"}}, {"3"}},
        {"numero da NFS-e", {{"Numero NFES", TNotaSaidaDAO::cfIgual, "77"}}, {"2"}},
        // The authority's answer is kept with the NF-e row, not with the note.
        {"resposta da NF-e", {{"Status NF-e", TNotaSaidaDAO::cfContem, "autorizado"}}, {"2"}},
        {"condicoes juntas",
         {{"Código Cliente", TNotaSaidaDAO::cfIgual, "100"}, {"Número", TNotaSaidaDAO::cfMaior, "000009"}},
         {"2", "6"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TSqlComando comando = TNotaSaidaDAO::SqlNotasSaida(caso.Filtro);
        QStringList ids = Coluna(comando, "ID");
        ids.sort();
        EXPECT_EQ(ids, caso.Ids);
        for (int i = 0; i < caso.Filtro.size(); ++i) {
            const QString valor = caso.Filtro[i].Valor.toString();
            if (valor.size() > 2) {
                EXPECT_FALSE(comando.Sql.contains(valor, Qt::CaseInsensitive)) << comando.Sql.toStdString();
            }
            EXPECT_TRUE(comando.Params.contains(QStringLiteral("FILTRO%1").arg(i + 1)));
        }
    }
}

TEST_F(NotaConsultasTest, ListaDeNotasRecusaColunaOuValorQueNaoServem)
{
    using F = TNotaSaidaDAO::TFiltroNotaSaida;
    const struct {
        F Filtro;
        const char* Mensagem;
    } casos[] = {
        {{"PN.NUMERO = PN.NUMERO OR 1", TNotaSaidaDAO::cfIgual, "1"},
         "-Coluna desconhecida no filtro das notas: PN.NUMERO = PN.NUMERO OR 1"},
        {{"ID", TNotaSaidaDAO::cfIgual, "2 OR 1=1"},
         "-Valor inválido para a coluna \"ID\" do filtro das notas: 2 OR 1=1"},
        {{"Total Geral", TNotaSaidaDAO::cfIgual, "muito"},
         "-Valor inválido para a coluna \"Total Geral\" do filtro das notas: muito"},
        {{"Data Emissão", TNotaSaidaDAO::cfContem, "2026"},
         "-Valor inválido para a coluna \"Data Emissão\" do filtro das notas: 2026"},
        {{"Data Emissão", TNotaSaidaDAO::cfIgual, "31/02/2026"},
         "-Valor inválido para a coluna \"Data Emissão\" do filtro das notas: 31/02/2026"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Mensagem);
        EXPECT_EQ(MensagemDe([&] { TNotaSaidaDAO::SqlNotasSaida({caso.Filtro}); }), QString::fromUtf8(caso.Mensagem));
    }
}

// A user whose salesman record filters by portfolio sees only his clients' notes.
TEST_F(NotaConsultasTest, ListaDeNotasSegueACarteiraDoVendedor)
{
    m_db.Execute({
        "UPDATE ALLCLIFOR SET FK_COOPERADORVENDEDOR = 7, FILTRAINFORMACOESPELACARTEIRA = '1' WHERE PK_CLIFOR = 200",
        "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (1, 100, 200)",
    });
    const struct {
        int Usuario;
        QStringList Ids;
    } casos[] = {{7, {"1", "2", "6"}}, {8, {"1", "2", "3", "4", "6"}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Usuario);
        GetCooperador()->SetId(caso.Usuario);
        QStringList ids = Coluna(TNotaSaidaDAO::SqlNotasSaida(), "ID");
        ids.sort();
        EXPECT_EQ(ids, caso.Ids);
    }
}

TEST_F(NotaConsultasTest, MensPadraoSoAceitaListaDeInteiros)
{
    for (const char* lista : {"1, 2 OR 1=1", "1;2", "1,,2", "um", "1, 2)"}) {
        SCOPED_TRACE(lista);
        EXPECT_TRUE(MensagemDe([&] {
                        TNotaSaidaDAO::SqlMensPadrao(QString::fromLatin1(lista));
                    }).startsWith("-Mensagem padrão inválida na lista"));
    }
    const TSqlComando comando = TNotaSaidaDAO::SqlMensPadrao("3,1");
    EXPECT_EQ(comando.Params.value("MENSAGEM1").toInt(), 3);
    EXPECT_EQ(comando.Params.value("MENSAGEM2").toInt(), 1);
    EXPECT_FALSE(comando.Sql.contains('3'));
}

// Values given to the builders travel as parameters, never in the text.
TEST_F(NotaConsultasTest, ValoresDadosVaoComoParametros)
{
    const TSqlComando porNumero = TNotaSaidaDAO::SqlNotasPorNumero("000009'--", "000011", 1);
    EXPECT_FALSE(porNumero.Sql.contains("000009"));
    EXPECT_EQ(porNumero.Params.value("NUMEROINI").toString(), "000009'--");
    // "000009'--" sorts after "000009" and before "000010".
    EXPECT_EQ(Coluna(porNumero, "ID"), QStringList({"2"}));

    const TSqlComando canceladas = TNotaSaidaDAO::SqlNotasCanceladasPeriodo(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_FALSE(canceladas.Sql.contains("2026"));
    EXPECT_EQ(canceladas.Params.value("DATAINI").toDate(), QDate(2026, 3, 1));

    const TSqlComando impressao = TNotaSaidaDAO::SqlNotasParaImpressao(1, "S1' OR ''='", 0, 0, QDate(), QDate());
    EXPECT_FALSE(impressao.Sql.contains("S1"));
    EXPECT_TRUE(Coluna(impressao, "PK_PEDIDONOTA").isEmpty());

    EXPECT_TRUE(Coluna(TDuplicatasDAO::SqlNomeLayout("DUP01' OR '1'='1"), "NOME").isEmpty());
    EXPECT_TRUE(Coluna(TNotaSaidaDAO::SqlRegistrosLoteItem("P001' OR '1'='1", 2), "REGISTRO").isEmpty());
}

// Three notes of 4,00 income tax to one client root on one day, next to rows
// that must not count: a cancelled note, another root, another day, a row
// already retained; then retaining, giving back and removing.
TEST_F(NotaConsultasTest, ImpostoRendaAcumuladoPorDiaERaizDoCliente)
{
    Nota(11, 1, 100, "000101", 2, "2026-03-20", "100");
    Nota(12, 1, 101, "000102", 2, "2026-03-20", "200");
    Nota(13, 1, 100, "000103", 2, "2026-03-20", "300");
    Nota(14, 1, 100, "000104", 4, "2026-03-20", "400");
    Nota(15, 1, 102, "000105", 2, "2026-03-20", "500");
    Nota(16, 1, 100, "000106", 2, "2026-03-21", "600");
    Nota(17, 1, 100, "000107", 2, "2026-03-20", "700");
    m_db.Execute({
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (11, 1, '12345678', 4, '2026-03-20', 'A', 11)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (12, 1, '12345678', 4, '2026-03-20', 'A', 12)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (13, 1, '12345678', 4, '2026-03-20', 'A', 13)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (14, 1, '12345678', 4, '2026-03-20', 'A', 14)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (15, 1, '99888777', 4, '2026-03-20', 'A', 15)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (16, 1, '12345678', 4, '2026-03-21', 'A', 16)",
        "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS " VALUES (17, 1, '12345678', 4, '2026-03-20', 'R', 9)",
    });
    TNotaSaida nota11, nota12, nota13;
    ASSERT_TRUE(nota11.LoadByPk(11));
    ASSERT_TRUE(nota12.LoadByPk(12));
    ASSERT_TRUE(nota13.LoadByPk(13));
    auto executa = [&](const TSqlComando& comando) { kxsql::Exec(m_db.Connection(), comando.Sql, comando.Params); };

    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDia(&nota13), "VlrIrAcumuldaDia"), "12.00");
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDiaTodos(&nota13), "VlrIr"), "16.00");
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumNota(&nota13), "VLRIR"), "4.00");

    // Retaining on note 12 takes the day's pending rows up to it, not the later note 13.
    executa(TNotaSaidaDAO::SqlRetemIRAcum(&nota12));
    EXPECT_EQ(Coluna({"SELECT FK_PEDIDONOTA FROM IMPOSTORENDAACUM WHERE STATUS = 'R' AND FK_PEDIDONOTARETIDA = 12 "
                      "ORDER BY 1",
                      {}},
                     "FK_PEDIDONOTA"),
              QStringList({"11", "12"}));
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDia(&nota13), "VlrIrAcumuldaDia"), "4.00");
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRRetidoPorNota(12), "IR"), "8.00");
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRRetidoPorNota(12), "Base"), "300.00");
    EXPECT_TRUE(Coluna(TNotaSaidaDAO::SqlIRAcumNota(&nota12), "VLRIR").isEmpty());
    EXPECT_EQ(Coluna(TNotaSaidaDAO::SqlIRAcumEmpresaNota(&nota12), "STATUS"), QStringList({"R"}));

    executa(TNotaSaidaDAO::SqlEstornaIRRetido(12));
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDia(&nota13), "VlrIrAcumuldaDia"), "12.00");
    EXPECT_EQ(Coluna({"SELECT FK_PEDIDONOTARETIDA FROM IMPOSTORENDAACUM WHERE FK_PEDIDONOTA = 11", {}},
                     "FK_PEDIDONOTARETIDA"),
              QStringList({"12"}));

    executa(TNotaSaidaDAO::SqlApagaIRAcumNota(13));
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDia(&nota11), "VlrIrAcumuldaDia"), "8.00");

    TSqlComando porParametros = TNotaSaidaDAO::SqlImpostoRendaAcumParam();
    porParametros.Params = {{"emp", 1}, {"cli", "12345678"}, {"Pedido", 12}};
    EXPECT_EQ(Valor(porParametros, "VLRIR"), "4.00");
}

// A note without an emission date counts the rows of the server's date.
TEST_F(NotaConsultasTest, ImpostoRendaDeNotaSemEmissaoUsaADataDoServidor)
{
    Nota(18, 1, 100, "000108", 1, nullptr, "100");
    Nota(19, 1, 101, "000109", 2, "2026-03-20", "100");
    m_db.Execute({"UPDATE NOTA SET DATAEMISSAO = CURRENT_DATE WHERE PK_PEDIDONOTA = 19",
                  "INSERT INTO IMPOSTORENDAACUM " IR_COLUNAS
                  " VALUES (19, 1, '12345678', 6.5, CURRENT_DATE, 'A', 19)"});
    TNotaSaida nota;
    ASSERT_TRUE(nota.LoadByPk(18));
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlIRAcumuladoDiaTodos(&nota), "VlrIr"), "6.50");
}

// The outgoing part and the own-issue incoming part, each with its discount rule.
TEST_F(NotaConsultasTest, NFPDeValoresAltosComAsDuasDirecoes)
{
    const QDate inicio(2026, 3, 1), fim(2026, 3, 31);
    std::unique_ptr<TKxDataSet> query = Abre(TNotaSaidaDAO::SqlNFP(1, 2, inicio, fim));
    QMap<QString, QString> descontoPorNota;
    for (query->First(); !query->Eof(); query->Next())
        descontoPorNota.insert(query->FieldByName("PK_PEDIDONOTA")->AsString(),
                               query->FieldByName("TotalDesc")->AsString());
    const QMap<QString, QString> esperado{{"2", "150.00"}, {"7", "100.00"}};
    EXPECT_EQ(descontoPorNota, esperado);

    const struct {
        int Modo;
        int Sentido;
        QStringList Notas;
    } casos[] = {
        // Notes cancelled after billing are exported as valid, with their status.
        {0, 1, {"1", "2", "3"}}, {2, 1, {"1", "3"}}, {0, 0, {"7"}}, {3, 1, {"3"}}, {3, 0, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("modo %1 sentido %2").arg(caso.Modo).arg(caso.Sentido).toStdString());
        QStringList notas = Coluna(TNotaSaidaDAO::SqlNFP(caso.Modo, caso.Sentido, inicio, fim), "PK_PEDIDONOTA");
        notas.sort();
        EXPECT_EQ(notas, caso.Notas);
    }
    EXPECT_EQ(Valor(TNotaSaidaDAO::SqlNFP(0, 1, QDate(2026, 3, 2), QDate(2026, 3, 2)), "TRANSPNOME"), "CLIENTE");
}

// The instalments of the company's issued notes, filtered by note number as
// text and by issue date typed as text.
TEST_F(NotaConsultasTest, DuplicatasDasNotasComParcelas)
{
    const struct {
        const char* Nome;
        const char* NotaIni;
        const char* NotaFim;
        const char* DataIni;
        const char* DataFim;
        QStringList Duplicatas;
    } casos[] = {
        {"sem filtros", "", "", "", "", {"904", "901", "902", "903"}},
        {"000010 entre 000009 e 000011", "000009", "000011", "", "", {"904", "901", "902", "903"}},
        {"uma nota", "000010", "000010", "", "", {"901", "902", "903"}},
        {"so o inicio", "000010", "", "", "", {"901", "902", "903"}},
        {"por emissao", "", "", "02/03/2026", "02/03/2026", {"901", "902", "903"}},
        {"emissao ate", "", "", "", "01/03/26", {"904"}},
        {"SQL no numero", "000010' OR 'x'='x", "000010' OR 'x'='x", "", "", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TSqlComando comando =
            TDuplicatasDAO::SqlDuplicatas(1, caso.NotaIni, caso.NotaFim, caso.DataIni, caso.DataFim);
        EXPECT_EQ(Coluna(comando, "PK_DUP"), caso.Duplicatas);
    }

    // One row per instalment, each with the note's number at both ends.
    std::unique_ptr<TKxDataSet> query = Abre(TDuplicatasDAO::SqlDuplicatas(1, "000010", "000010", "", ""));
    ASSERT_EQ(query->RecordCount(), 3);
    for (query->First(); !query->Eof(); query->Next()) {
        EXPECT_EQ(query->FieldByName("NOTAI")->AsString(), "000010");
        EXPECT_EQ(query->FieldByName("NOTAF")->AsString(), "000010");
        EXPECT_EQ(query->FieldByName("VALOR")->AsBCD().Rescaled(2).ToString(), "500.00");
        EXPECT_EQ(query->FieldByName("NOME_SACADO")->AsString(), "CLIENTE");
    }
    query->First();
    EXPECT_EQ(query->FieldByName("NUMERO_DUPLICATA")->AsString(), "000010/1");
    EXPECT_EQ(query->FieldByName("VENCIMENTO")->AsDate(), QDate(2026, 4, 2));

    EXPECT_EQ(MensagemDe([] { TDuplicatasDAO::SqlDuplicatas(1, "", "", "31/02/2026", ""); }),
              "-Data inválida: 31/02/2026");
    EXPECT_EQ(MensagemDe([] { TDuplicatasDAO::SqlDuplicatas(1, "", "", "", "amanhã"); }), "-Data inválida: amanhã");
}

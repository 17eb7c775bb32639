// Measures a collection remittance of 5,000 released titles on a fresh
// database on the disk: the file, the our numbers and the title updates, as
// the remittance writes them. The ceiling, in the same run, writes the same
// bytes with a plain file writer and runs the same title updates (situation,
// occurrence, our-number sequence) as prepared statements in one transaction.
// The remittance should stay within 3x of the ceiling.
#include "benchcomum.h"
#include "dmcnabprocenv.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

const int kTitulos = KxBench::Tamanho(5000, 5);

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

const Col kLayout[] = {
    {"0", 1, 1, "C", "0", 0},           {"0", 2, 10, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 11, 16, "D", "#ARQ_GRAVACAO_DATA", 0}, {"0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "1", 0},           {"1", 2, 3, "C", "#CARTEIRA", 0},
    {"1", 4, 14, "N", "#TITULO_NOSSONUMERO", 0}, {"1", 15, 15, "C", "#TITULO_DIGITONOSSONUM_BRADESCO", 0},
    {"1", 16, 25, "C", "#TITULO_NUMERO_DOC", 0}, {"1", 26, 38, "N", "#TITULO_VALOR", 2},
    {"1", 39, 44, "D", "#TITULO_VENCIMENTO", 0}, {"1", 45, 84, "C", "#SACADO_NOME", 0},
    {"1", 85, 124, "C", "#SACADO_END_COMPLETO", 0}, {"1", 125, 132, "C", "#SACADO_END_CEP_COMPLETO", 0},
    {"1", 146, 155, "N", "#TITULO_IDENTIFICADOR", 0}, {"1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 1, 1, "C", "9", 0},           {"9", 2, 7, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 8, 20, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2}, {"9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
};

QString Definicao()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(400);
    info->FieldByName(QStringLiteral("FormatoNomArq"))->SetAsString(QStringLiteral("CBDDMMSS"));
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("DDMMAA"));
    info->FieldByName(QStringLiteral("ExtArq"))->SetAsString(QStringLiteral("REM"));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->Post();
    for (const Col& c : kLayout) {
        TKxClientDataSet* cols = e.Colunas();
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

void Exec(TKxConnection* c, const char* sql, const QVariantMap& p = {})
{
    kxsql::Exec(c, QString::fromLatin1(sql), p);
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("cnab.fdb"));
        TKxConnection* c = &banco.Connection();
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        {
            TKxTransacao tx(c);
            Exec(c, "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                    "MATCHING (PK_BANCOS)");
            Exec(c, "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1')");
            Exec(c, "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO) "
                    "VALUES (1, 1, 1, '5678')");
            Exec(c, "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')");
            Exec(c, "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, NUMERO, CEP) "
                    "VALUES (1, 100, '1', 'RUA A', '10', '01234-567')");
            Exec(c, "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (1, 'REMESSA', :D)",
                 {{QStringLiteral("D"), Definicao()}});
            Exec(c, "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, FK_EDILAYOUTENVIO, "
                    "DEFINICOES) VALUES (1, 1, 'BRADESCO', 237, 1, '#CARTEIRA=09')");
            Exec(c, "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) "
                    "VALUES (1, 1, 1)");
            for (int i = 1; i <= kTitulos; ++i)
                Exec(c, "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_INDICE, FK_TIPODOC, "
                        "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, VALORPARCELA, FK_CONTACORRENTE, "
                        "FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :N, 'R$', 100, 2, 1000, '2026-03-02', '2026-04-02', "
                        ":V, 1, 'R')",
                     {{QStringLiteral("K"), i},
                      {QStringLiteral("N"), QStringLiteral("D-%1").arg(i, 6, 10, QLatin1Char('0'))},
                      {QStringLiteral("V"), 100 + i % 50}});
            tx.Commit();
        }
        const QString pasta = bench.Folder().filePath(QStringLiteral("remessa"));
        QDir().mkpath(pasta);

        QElapsedTimer timer;
        TdmCNABProcEnv dm;
        dm.DataInicial = QDate(2026, 4, 1);
        dm.DataFinal = QDate(2026, 4, 30);
        dm.Diretorio = pasta;
        dm.GerarBoletos = 1;
        dm.SelecionaPerfil(1);
        dm.SelecionaTitulos(QStringLiteral("R"));
        timer.start();
        dm.GeraRemessa();
        const double remessaS = timer.nsecsElapsed() / 1e9;
        if (dm.QtdTitulos != kTitulos) {
            std::fprintf(stderr, "written %d titles of %d\n", dm.QtdTitulos, kTitulos);
            return 1;
        }
        QFile escrito(dm.CaminhoArquivo());
        if (!escrito.open(QIODevice::ReadOnly))
            return 1;
        const QList<QByteArray> linhas = escrito.readAll().split('\n');
        escrito.close();
        Exec(c, "UPDATE FINCREC SET FK_SITUACAO = 2");

        // The ceiling: the same bytes, line by line, and the same updates.
        timer.restart();
        {
            QFile f(pasta + QStringLiteral("/teto.rem"));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            for (int i = 0; i + 1 < linhas.size(); ++i) {
                f.write(linhas[i]);
                f.write("\n");
            }
            TKxTransacao tx(c);
            for (int i = 1; i <= kTitulos; ++i) {
                Exec(c, "UPDATE FINCNABDEF SET NOSSONUMERO_SEQUENCIA = NOSSONUMERO_SEQUENCIA + 1 "
                        "WHERE PK_CNABDEF = 1");
                Exec(c, "UPDATE FINCREC SET FK_SITUACAO = 4 WHERE PK_CREC = :K", {{QStringLiteral("K"), i}});
                Exec(c, "INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, DESCRICAO) "
                        "VALUES (GEN_ID(FINCRECOCORRENCIA, 1), :K, 4, 'ENVIO REALIZADO (CNAB)')",
                     {{QStringLiteral("K"), i}});
            }
            tx.Commit();
            f.close();
        }
        const double tetoS = timer.nsecsElapsed() / 1e9;
        std::printf("remittance of %d titles: %.3f s\n", kTitulos, remessaS);
        std::printf("ceiling (plain writer + prepared updates): %.3f s\n", tetoS);
        std::printf("ratio: %.2fx (goal 3x)\n", remessaS / tetoS);
        // The remittance wrote every title (checked above); the ceiling writes its bytes again.
        KxBenchResultado("cnab", remessaS, tetoS, "s", TKxBenchMeta::Razao(3), true);
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}

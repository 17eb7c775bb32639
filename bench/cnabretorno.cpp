// Measures a collection return of 5,000 paid titles on a fresh database on the
// disk: the file read through the return layout, then each title settled (its
// receipt, the bank movement, the situation and the occurrence) in a
// transaction of its own, as the return is processed. The ceiling, in the same
// run, writes the same rows with prepared statements, one transaction per
// title. The return should stay within 3x of the ceiling.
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
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},         {"0", 2, 2, "C", "#PROC_COD_ORIGEM", 0},
    {"0", 27, 46, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},         {"1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0},
    {"1", 71, 82, "C", "#TITULO_NUMERO_NO_BANCO", 0}, {"1", 109, 110, "C", "#TITULO_OCORRENCIA", 0},
    {"1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0}, {"1", 153, 165, "N", "#TITULO_VALOR", 2},
    {"1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2}, {"1", 296, 301, "D", "#TITULO_DATA_CREDITO", 0},
};

QString Definicao()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(400);
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("DDMMAA"));
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(
        QStringLiteral("#PROC_COD_ORIGEM\r\n2 = Retorno\r\n#TITULO_OCORRENCIA\r\n06 = Liquidacao @RECEBIMENTO\r\n"));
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

QByteArray Linha(std::initializer_list<std::pair<int, QByteArray>> campos)
{
    QByteArray l(400, ' ');
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l + "\r\n";
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("cnabretorno.fdb"));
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
            Exec(c, "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1");
            Exec(c, "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (2, 'RETORNO', :D)",
                 {{QStringLiteral("D"), Definicao()}});
            Exec(c, "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, FK_EDILAYOUTRETORNO, "
                    "DEFINICOES) VALUES (1, 1, 'BRADESCO', 237, 2, '#EMPRESA_COD_IDENT_NO_BANCO=00000000000000001234')");
            Exec(c, "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) "
                    "VALUES (1, 1, 1)");
            // Titles 1..N for the return, N+1..2N for the ceiling.
            for (int i = 1; i <= 2 * kTitulos; ++i)
                Exec(c, "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_INDICE, FK_TIPODOC, "
                        "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, "
                        "FK_CONTACORRENTE) VALUES (:K, 1, 100, :N, 'R$', 100, 5, 1000, '2026-03-02', '2026-04-02', "
                        "'2026-04-02', 100, 1)",
                     {{QStringLiteral("K"), i}, {QStringLiteral("N"), QStringLiteral("D-%1").arg(i)}});
            tx.Commit();
        }
        const QString pasta = bench.Folder().filePath(QStringLiteral("retorno"));
        QDir().mkpath(pasta);
        {
            QFile f(pasta + QStringLiteral("/RET.RET"));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(Linha({{1, "0"}, {2, "2"}, {27, "00000000000000001234"}}));
            for (int i = 1; i <= kTitulos; ++i)
                f.write(Linha({{1, "1"},
                               {38, QByteArray::number(i)},
                               {71, QByteArray::number(500 + i)},
                               {109, "06"},
                               {111, "100426"},
                               {153, "0000000010000"},
                               {254, "0000000010000"},
                               {296, "110426"}}));
        }

        QElapsedTimer timer;
        TdmCNABProcEnv dm;
        dm.SelecionaPerfil(1);
        dm.Formato()->Diretorio = pasta + QLatin1Char('/');
        dm.Formato()->NomeArquivo = QStringLiteral("RET.RET");
        dm.ArquivoRetorno = QStringLiteral("RET.RET");
        timer.start();
        dm.LeRetorno();
        QList<qint64> chaves;
        for (const auto& t : dm.cdsTituloRetorno())
            chaves << t.pk_crec;
        dm.ProcessaRetorno(chaves);
        const double retornoS = timer.nsecsElapsed() / 1e9;
        if (dm.QtdRecebidos() != kTitulos) {
            std::fprintf(stderr, "settled %d titles of %d\n%s\n", dm.QtdRecebidos(), kTitulos, qPrintable(dm.GetLog()));
            return 1;
        }

        // The ceiling: the same rows, prepared statements, one transaction per title.
        timer.restart();
        for (int i = kTitulos + 1; i <= 2 * kTitulos; ++i) {
            TKxTransacao tx(c);
            const QVariantMap k{{QStringLiteral("K"), i}};
            Exec(c, "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, FK_CONTACORRENTE, FK_SITUACAO, "
                    "DTOCORRENCIA, DTRECEBIMENTO, VALORDOCTOREC, NUMDOCTOREC) VALUES (:K, 132, 1, 10, "
                    "'2026-04-10', '2026-04-11', 100, 'RET.RET')",
                 k);
            Exec(c, "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) "
                    "VALUES (:K, :K, :K)",
                 k);
            Exec(c, "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (:K, 1, 1, '2026-04-11', 100, 'C', "
                    "1, 50, :K)",
                 k);
            Exec(c, "UPDATE FINCREC SET FK_SITUACAO = 10, VALORRECEBIDO = 100, NUMBANCARIO = :K WHERE PK_CREC = :K", k);
            Exec(c, "INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, DESCRICAO) "
                    "VALUES (GEN_ID(FINCRECOCORRENCIA, 1), :K, 10, 'BAIXA REALIZADA')",
                 k);
            tx.Commit();
        }
        const double tetoS = timer.nsecsElapsed() / 1e9;
        std::printf("return of %d paid titles: %.3f s\n", kTitulos, retornoS);
        std::printf("ceiling (prepared statements, one transaction per title): %.3f s\n", tetoS);
        std::printf("ratio: %.2fx (goal 3x)\n", retornoS / tetoS);
        // Each side settled its titles: as many paid on one as on the other.
        const QString pagos = KxBench::Texto(
            *c, QStringLiteral("SELECT SUM(IIF(PK_CREC <= %1, 1, 0)) || '/' || SUM(IIF(PK_CREC > %1, 1, 0)) FROM FINCREC "
                              "WHERE FK_SITUACAO = 10").arg(kTitulos));
        std::printf("titles paid (return / ceiling): %s\n", qPrintable(pagos));
        if (!KxBenchResultado("cnabretorno", retornoS, tetoS, "s", TKxBenchMeta::Razao(3),
                              pagos == QStringLiteral("%1/%1").arg(kTitulos)))
            return 1;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}

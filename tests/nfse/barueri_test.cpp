// Barueri's remittance file and its return: the file against a golden copy and
// against the city's column table, the refusals that leave no file and nothing
// recorded, and the return stored on the notes' records.
#include "nfse_fixture.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxconnection.h"
#include "notaeletronicabaruerihandle.h"

#include <QFile>

namespace {

using namespace nfseteste;

// The city's "PMB002" layout, column by column: record, name, first and last
// position, kind. Written from the city's table, not from the program's.
struct TColunaCidade {
    char registro;
    const char* nome;
    int inicio;
    int fim;
    char tipo;
};

const TColunaCidade kLayoutCidade[] = {
    {'1', "TIPO", 1, 1, 'N'}, {'1', "INSMUN", 2, 8, 'C'}, {'1', "VERSAO", 9, 14, 'C'}, {'1', "IDRemessa", 15, 25, 'N'},
    {'2', "TpRg", 1, 1, 'N'}, {'2', "TPRPS", 2, 6, 'C'}, {'2', "SERIERPS", 7, 10, 'C'}, {'2', "SERIENFE", 11, 15, 'C'},
    {'2', "NUMERO", 16, 25, 'N'}, {'2', "DTEMIRPS", 26, 33, 'D'}, {'2', "HrRPS", 34, 39, 'H'}, {'2', "SIT", 40, 40, 'C'},
    {'2', "CodMotCanc", 41, 42, 'C'}, {'2', "NumNFeCanc", 43, 49, 'N'}, {'2', "SerieNFeCan", 50, 54, 'C'},
    {'2', "DtNFeCanc", 55, 62, 'D'}, {'2', "DescCanc", 63, 242, 'C'}, {'2', "CODSRV", 243, 251, 'N'},
    {'2', "LocalServ", 252, 252, 'C'}, {'2', "ViaPublica", 253, 253, 'C'}, {'2', "EnderLograd", 254, 328, 'C'},
    {'2', "EnderNum", 329, 337, 'C'}, {'2', "EnderCompl", 338, 367, 'C'}, {'2', "Bairro", 368, 407, 'C'},
    {'2', "Cidade", 408, 447, 'C'}, {'2', "UF", 448, 449, 'C'}, {'2', "CEP", 450, 457, 'C'},
    {'2', "QtdServ", 458, 463, 'N'}, {'2', "VlrServ", 464, 478, 'N'}, {'2', "Reservado", 479, 483, 'C'},
    {'2', "VlrTotRet", 484, 498, 'N'}, {'2', "TomadorEx", 499, 499, 'N'}, {'2', "PaisTomaEx", 500, 502, 'N'},
    {'2', "Exportacao", 503, 503, 'N'}, {'2', "TpPessoa", 504, 504, 'N'}, {'2', "CNPJ", 505, 518, 'N'},
    {'2', "TomadorRazao", 519, 578, 'C'}, {'2', "TomadorEnder", 579, 653, 'C'}, {'2', "TomadorNumero", 654, 662, 'C'},
    {'2', "TomadorComp", 663, 692, 'C'}, {'2', "TomadorBairro", 693, 732, 'C'}, {'2', "TomadorCidade", 733, 772, 'C'},
    {'2', "TomadorUF", 773, 774, 'C'}, {'2', "TomadorCep", 775, 782, 'C'}, {'2', "TomadorEmail", 783, 934, 'C'},
    {'2', "Fatura", 935, 940, 'N'}, {'2', "VlrFatura", 941, 955, 'N'}, {'2', "FormPgto", 956, 970, 'C'},
    {'2', "DiscServico", 971, 1970, 'C'},
    {'3', "TIPO", 1, 1, 'N'}, {'3', "Codigo", 2, 3, 'C'}, {'3', "Valor", 4, 18, 'N'},
    {'9', "TIPO", 1, 1, 'N'}, {'9', "TotLinhas", 2, 8, 'N'}, {'9', "TOTVLRSRV", 9, 23, 'N'}, {'9', "TOTVLRDED", 24, 38, 'N'},
};

QByteArray Coluna(const QByteArray& linha, char registro, const char* nome)
{
    for (const TColunaCidade& c : kLayoutCidade) {
        if (c.registro == registro && qstrcmp(c.nome, nome) == 0)
            return linha.mid(c.inicio - 1, c.fim - c.inicio + 1);
    }
    ADD_FAILURE() << "coluna desconhecida " << nome;
    return {};
}

class BarueriTest : public NfseTest {
protected:
    BarueriTest()
    {
        m_banco.Execute({
            "Update AllEmpresas Set Ccm = '12-34-5' Where Pk_Empresas = 1",
            "Update AllEndCliFor Set Faturamento = '1' Where Pk_EndCliFor In (1000, 1010, 1020, 1030)",
            "Update AllPais Set CodAlternativo = '105' Where Pk_Pais = 1058",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into FatCondPagto (Pk_CondPagto, Descricao) Values (7, '30 dias')",
            "Insert Into AllCliFor (Pk_CliFor, Nome, TipoPessoa, Cpf, Email) "
            "Values (104, 'Overseas Trading Inc', 'E', '99999', 'sales@overseas.com')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep, "
            "Faturamento, Fk_Pais) Values (1040, 104, 'Main Street', '1', 'Downtown', 1, 'SP', '00000000', '1', 1058)",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep, "
            "Fk_Pais) Values (1041, 104, 'Main Street', '1', 'Downtown', 1, 'SP', '00000000', 1058)",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }

    // The golden file's two notes: a cancelled one of a company, then an
    // issued one of a person with two items of one code, IR and PIS withheld,
    // a message and a title (with a contract's title of the same origin key
    // due earlier, which is not the note's).
    void NotasDoArquivo()
    {
        InsereNota({1, "000101", "A", 100, 4, 0, "2026-11-05", 1, {{11, "SRV1", 1, 987.65, "Consultoria (fase 1)"}}});
        InsereNota({2, "000102", "A", 101, 2, 0, "2026-11-06", 1,
                    {{21, "SRV1", 1.5, 100, "Manutenção_preventiva"}, {22, "SRV1", 1, 50, "Visita técnica"}}});
        m_banco.Execute({
            "Update Nota Set HoraEmissao = '14:35' Where Pk_PedidoNota = 1",
            "Update Nota Set HoraEmissao = '09:05:00' Where Pk_PedidoNota = 2",
            "Update PedidoNota Set MotivoCancelamento = 'Serviço não prestado', Fk_CondPagto = 7",
            "Update ItemPedidoNota Set ValorContabil = TotalLiquido",
            "Update PedidoNotaImposto Set VlrIr = 10, VlrPis = 6.5, VlrCofins = 0, VlrCsll = 0 "
            "Where Pk_PedidoNotaImposto = 200",
            "Insert Into PedidoNotaMensagem (Pk_PedidoNotaMensagem, Fk_PedidoNota, Obs, Ordem, Mensagem) "
            "Values (1, 2, '0', 1, 'Contrato nº 55')",
            "Insert Into PedidoNotaMensagem (Pk_PedidoNotaMensagem, Fk_PedidoNota, Obs, Ordem, Mensagem) "
            "Values (2, 2, '1', 2, 'Observação interna')",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "ValorParcela) Values (1, 1, 215, 2, '000102/1', '2026-12-06', 200)",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "ValorParcela) Values (2, 1, 400, 2, 'CT-9', '2026-11-20', 77)",
        });
    }

    QString Gera(TNotaEletronicaBarueriHandle& h, const QString& nome, const QString& notas)
    {
        const QString caminho = Pasta() + QLatin1Char('/') + nome;
        QFile::remove(caminho);
        h.NomeArquivo = caminho;
        h.NotasSelecionadas = notas;
        h.DataRemessa = QDate(2026, 11, 30);
        h.GerarArquivo();
        return caminho;
    }

    static QList<QByteArray> Linhas(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        QList<QByteArray> linhas = f.readAll().split('\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

    QStringList Enviadas()
    {
        QStringList r;
        for (const auto& l : kxsql::Select(GetDefaultConnection(),
                                           QStringLiteral("SELECT FK_PEDIDONOTA FROM NOTAELETRONICA ORDER BY 1")))
            r << l.value(0).toString();
        return r;
    }

    QStringList Resultado(TNotaEletronicaBarueriHandle& h)
    {
        QStringList r;
        TKxDataSet* ds = h.Resultado();
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QStringLiteral("Numero"))->AsString() + QLatin1Char(' ') +
                     ds->FieldByName(QStringLiteral("Erro"))->AsString();
        return r;
    }
};

TEST_F(BarueriTest, ArquivoDoPeriodoIgualAoDeReferenciaEAoLayoutDaCidade)
{
    NotasDoArquivo();
    TNotaEletronicaBarueriHandle h;
    const QString caminho = Gera(h, QStringLiteral("barueri.txt"), QStringLiteral("1,2 "));

    QFile gerado(caminho);
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
    const QByteArray bytes = gerado.readAll();
    QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/barueri_remessa.txt"));
    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, referencia.readAll());

    const QList<QByteArray> linhas = Linhas(caminho);
    ASSERT_EQ(linhas.size(), 6);
    const QByteArray tipos = "122339";
    const QMap<char, int> tamanhos{{'1', 25}, {'2', 1970}, {'3', 18}, {'9', 38}};
    for (int i = 0; i < linhas.size(); ++i) {
        const QByteArray& l = linhas.at(i);
        ASSERT_TRUE(l.endsWith('\r')) << i;
        const QByteArray corpo = l.left(l.size() - 1);
        ASSERT_EQ(corpo.at(0), tipos.at(i));
        EXPECT_EQ(corpo.size(), tamanhos.value(corpo.at(0))) << i;
        for (const TColunaCidade& c : kLayoutCidade) {
            if (c.registro != corpo.at(0))
                continue;
            const QByteArray v = corpo.mid(c.inicio - 1, c.fim - c.inicio + 1);
            for (char ch : v) {
                if (c.tipo == 'C')
                    EXPECT_TRUE((ch >= ' ' && ch <= 'Z') || ch == '\\' || ch == '|') << c.nome << " [" << v.data() << "]";
                else
                    EXPECT_TRUE(ch >= '0' && ch <= '9') << c.nome << " [" << v.data() << "]";
            }
        }
    }

    struct TCaso {
        int linha;
        const char* coluna;
        QByteArray esperado;
    };
    const TCaso casos[] = {
        // Only the first hyphen goes: "12-34-5" is "1234-5".
        {0, "INSMUN", "1234-5 "},
        {0, "VERSAO", "PMB002"},
        {0, "IDRemessa", "00202611301"},
        {1, "SIT", "C"},
        {1, "CodMotCanc", "C "},
        {1, "NumNFeCanc", "0000101"},
        {1, "SerieNFeCan", "A    "},
        {1, "DtNFeCanc", "20261105"},
        {1, "DescCanc", QByteArray("SERVICO NAO PRESTADO").leftJustified(180, ' ')},
        {1, "HrRPS", "143500"},
        {1, "VlrServ", "000000000098765"},
        {1, "CODSRV", "000002917"},
        {1, "LocalServ", "1"},
        {1, "TpPessoa", "2"},
        {1, "CNPJ", "12345678000195"},
        {1, "PaisTomaEx", "105"},
        // Postal codes stored with a hyphen or a dot keep all eight digits.
        {1, "TomadorCep", "01310100"},
        {2, "TomadorCep", "13015100"},
        {2, "SIT", "E"},
        {2, "CodMotCanc", "  "},
        {2, "NumNFeCanc", "0000000"},
        {2, "DtNFeCanc", "00000000"},
        {2, "DescCanc", QByteArray(180, ' ')},
        {2, "HrRPS", "090500"},
        {2, "TpPessoa", "1"},
        {2, "TomadorEx", "2"},
        {2, "Exportacao", "2"},
        {2, "LocalServ", "2"},
        // Quantities each taken whole (1,5 is 2, then 1); unit values summed.
        {2, "QtdServ", "000003"},
        {2, "VlrServ", "000000000015000"},
        {2, "VlrTotRet", "000000000001650"},
        // The note's own title, not the contract's that falls due earlier.
        {2, "Fatura", "000102"},
        {2, "VlrFatura", "000000000020000"},
        {2, "FormPgto", "30 DIAS        "},
        {2, "DiscServico",
         QByteArray("MANUTENCAO PREVENTIVA|VISITA TECNICA|CONTRATO N  55|").leftJustified(1000, ' ')},
        {3, "Codigo", "01"},
        {3, "Valor", "000000000001000"},
        {4, "Codigo", "02"},
        {4, "Valor", "000000000000650"},
        {5, "TotLinhas", "0000006"},
        {5, "TOTVLRSRV", "000000000118765"},
        {5, "TOTVLRDED", "000000000001650"},
    };
    for (const TCaso& c : casos) {
        const QByteArray& l = linhas.at(c.linha);
        EXPECT_EQ(Coluna(l, l.at(0), c.coluna), c.esperado) << "linha " << c.linha << " coluna " << c.coluna;
    }

    EXPECT_EQ(Enviadas(), (QStringList{"1", "2"}));
    EXPECT_EQ(Resultado(h), (QStringList{"000101 Nota processada com Sucesso.", "000102 Nota processada com Sucesso."}));

    // The listing of the period tells the notes now recorded as sent.
    h.Serie = QStringLiteral("A");
    h.DataInicial = QDate(2026, 11, 1);
    h.DataFinal = QDate(2026, 11, 30);
    h.ListaNotas();
    ASSERT_EQ(h.Notas()->RecordCount(), 2);
    h.Notas()->First();
    EXPECT_EQ(h.Notas()->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("Nota já Enviada."));
}

TEST_F(BarueriTest, TomadorDoExteriorPessoaJuridicaEFisica)
{
    InsereNota({1, "000201", "A", 104, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    InsereNota({2, "000202", "A", 100, 2, 0, "2026-11-05", 1, {{21, "SRV1", 1, 10, "B"}}});
    InsereNota({3, "000203", "A", 101, 2, 0, "2026-11-05", 1, {{31, "SRV1", 1, 10, "C"}}});
    TNotaEletronicaBarueriHandle h;
    const QList<QByteArray> linhas = Linhas(Gera(h, QStringLiteral("tomadores.txt"), QStringLiteral("1,2,3")));
    ASSERT_EQ(linhas.size(), 5);
    struct TCaso {
        int linha;
        QByteArray tomadorEx, exportacao, tpPessoa, cnpj, ender;
    };
    const TCaso casos[] = {
        {1, "1", "1", "0", "00000000000000", QByteArray(75, ' ')},
        {2, "2", "2", "2", "12345678000195", QByteArray("AVENIDA PAULISTA").leftJustified(75, ' ')},
        {3, "2", "2", "1", "00000000000000", QByteArray("R. XV DE NOVEMBRO").leftJustified(75, ' ')},
    };
    for (const TCaso& c : casos) {
        const QByteArray& l = linhas.at(c.linha);
        EXPECT_EQ(Coluna(l, '2', "TomadorEx"), c.tomadorEx) << c.linha;
        EXPECT_EQ(Coluna(l, '2', "Exportacao"), c.exportacao) << c.linha;
        EXPECT_EQ(Coluna(l, '2', "TpPessoa"), c.tpPessoa) << c.linha;
        EXPECT_EQ(Coluna(l, '2', "CNPJ"), c.cnpj) << c.linha;
        EXPECT_EQ(Coluna(l, '2', "TomadorEnder"), c.ender) << c.linha;
    }
    // No withheld tax: no REG_03 line, nothing in VlrTotRet.
    EXPECT_EQ(Coluna(linhas.at(1), '2', "VlrTotRet"), QByteArray(15, '0'));
}

TEST_F(BarueriTest, NotaComDoisCodigosDeServicoRecusaAGeracaoSemArquivoNemRegistro)
{
    InsereNota({1, "000301", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    InsereNota({2, "000302", "A", 100, 2, 0, "2026-11-05", 1, {{21, "SRV1", 1, 10, "B"}, {22, "SRV2", 1, 10, "C"}}});
    TNotaEletronicaBarueriHandle h;
    const QString caminho = Pasta() + QStringLiteral("/dois_codigos.txt");
    QFile::remove(caminho);
    try {
        Gera(h, QStringLiteral("dois_codigos.txt"), QStringLiteral("1,2"));
        FAIL() << "a geração deveria ser recusada";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-'))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("000302")));
    }
    EXPECT_FALSE(QFile::exists(caminho));
    EXPECT_TRUE(Enviadas().isEmpty());
    EXPECT_EQ(Resultado(h), (QStringList{"000302 Nota com mais de um Código de Serviço"}));
}

TEST_F(BarueriTest, NotaJaEnviadaFicaForaENadaPassandoNaConsultaGeraSoCabecalhoERodape)
{
    InsereNota({1, "000401", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    InsereNota({2, "000402", "A", 100, 2, 0, "2026-11-05", 2, {{21, "SRV1", 1, 10, "Venda"}}});
    {
        TNotaEletronicaBarueriHandle h;
        const QList<QByteArray> linhas = Linhas(Gera(h, QStringLiteral("primeira.txt"), QStringLiteral("1")));
        EXPECT_EQ(linhas.size(), 3);
    }
    // Sent already: left out, and said so.
    TNotaEletronicaBarueriHandle h;
    const QList<QByteArray> linhas = Linhas(Gera(h, QStringLiteral("segunda.txt"), QStringLiteral("1")));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(Coluna(linhas.at(1), '9', "TotLinhas"), "0000002");
    EXPECT_EQ(Resultado(h), (QStringList{"000401 Nota já enviada."}));
    // Each remittance of the day has its own suffix.
    EXPECT_EQ(Coluna(linhas.at(0), '1', "IDRemessa"), "00202611302");

    // A note of goods does not pass the query: header and trailer only.
    TKxScriptedMessageSink caixas;
    const QList<QByteArray> vazio = Linhas(Gera(h, QStringLiteral("vazio.txt"), QStringLiteral("2")));
    ASSERT_EQ(vazio.size(), 2);
    EXPECT_EQ(vazio.at(1).left(38), QByteArray("9") + "0000002" + QByteArray(30, '0'));
    EXPECT_EQ(caixas.Texts(), (QStringList{TNotaEletronicaBarueriHandle::MsgSemNotas}));
    EXPECT_EQ(Enviadas(), (QStringList{"1"}));
}

TEST_F(BarueriTest, SufixoDaRemessaVoltaAUmDepoisDe99)
{
    m_banco.Execute({"Insert Into NfseBarueriRemessa (Fk_Empresa, Ultima) Values (1, 98)"});
    TNotaEletronicaBarueriHandle h;
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(Coluna(Linhas(Gera(h, QStringLiteral("r99.txt"), QString())).at(0), '1', "IDRemessa"), "02026113099");
    EXPECT_EQ(Coluna(Linhas(Gera(h, QStringLiteral("r1.txt"), QString())).at(0), '1', "IDRemessa"), "00202611301");
}

TEST_F(BarueriTest, CommitQueFalhaNaoDeixaArquivo)
{
    InsereNota({1, "000501", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    m_banco.Execute({"CREATE EXCEPTION E_TESTE_COMMIT 'commit recusado'",
                     "CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                     "IF (EXISTS(SELECT 1 FROM NOTAELETRONICA)) THEN EXCEPTION E_TESTE_COMMIT; END"});
    TNotaEletronicaBarueriHandle h;
    EXPECT_ANY_THROW(Gera(h, QStringLiteral("commit.txt"), QStringLiteral("1")));
    m_banco.Execute({"DROP TRIGGER T_TESTE_COMMIT"});
    EXPECT_FALSE(QFile::exists(Pasta() + QStringLiteral("/commit.txt")));
    EXPECT_TRUE(QDir(Pasta()).entryList({QStringLiteral("commit*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Enviadas().isEmpty());
}

TEST_F(BarueriTest, NotaRegistradaPorOutraEstacaoDuranteAGeracaoNaoDeixaArquivoNemRegistro)
{
    InsereNota({1, "000601", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    InsereNota({2, "000602", "A", 100, 2, 0, "2026-11-05", 1, {{21, "SRV1", 1, 10, "B"}}});
    // The second note gets its record just before this workstation records
    // it, as another workstation's commit would give it.
    m_banco.Execute({"CREATE TRIGGER T_TESTE_OUTRA FOR NOTAELETRONICA BEFORE INSERT AS BEGIN "
                     "IF (NEW.FK_PEDIDONOTA = 2 AND NEW.PK_NOTAELETRONICA <> -2) THEN "
                     "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA) VALUES (-2, 2); END"});
    TNotaEletronicaBarueriHandle h;
    try {
        Gera(h, QStringLiteral("outra.txt"), QStringLiteral("1,2"));
        FAIL() << "a geração deveria ser recusada";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Outra estação"))) << e.Message().toStdString();
    }
    m_banco.Execute({"DROP TRIGGER T_TESTE_OUTRA"});
    EXPECT_FALSE(QFile::exists(Pasta() + QStringLiteral("/outra.txt")));
    EXPECT_TRUE(Enviadas().isEmpty());
}

// --- the return

class BarueriRetornoTest : public BarueriTest {
protected:
    static QByteArray LinhaRetorno(const char* nfe, const char* data, const char* hora, const char* codigo,
                                   const char* serie, const char* rps, const char* cliente)
    {
        QByteArray l = "2RETOR";
        l += QByteArray(nfe).leftJustified(6, ' ');
        l += data;
        l += QByteArray(hora).leftJustified(6, ' ');
        l += QByteArray(codigo).leftJustified(24, ' ');
        l += QByteArray(serie).leftJustified(4, ' ');
        l += QByteArray(rps).leftJustified(10, ' ');
        l = l.leftJustified(107, ' ');
        l += cliente;
        return l;
    }

    QString Arquivo(const QList<QByteArray>& linhas)
    {
        const QString caminho = Pasta() + QStringLiteral("/retorno.txt");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray& l : linhas)
            f.write(l + "\r\n");
        return caminho;
    }

    QVector<kxsql::TRow> Registros()
    {
        return kxsql::Select(GetDefaultConnection(),
                             QStringLiteral("SELECT FK_PEDIDONOTA, NUMERONFE, DTEMISSAONFE, HREMISSAONFE, CODVERIFICACAO, "
                                            "DTLEITURA, HRLEITURA, FK_COOPERADOR_RETORNO FROM NOTAELETRONICA ORDER BY 1"));
    }
};

TEST_F(BarueriRetornoTest, LinhasDeNotaGravadasNoRegistroDeCadaNota)
{
    InsereNota({1, "000123", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    InsereNota({2, "000124", "A", 100, 2, 0, "2026-11-05", 1, {{21, "SRV1", 1, 10, "B"}}});
    {
        TNotaEletronicaBarueriHandle h;
        Gera(h, QStringLiteral("para_retorno.txt"), QStringLiteral("1,2"));
    }
    // Another company's note of the same number and series has no say.
    m_banco.Execute({"Update PedidoNota Set Fk_Empresa = 2 Where Pk_PedidoNota = 2"});
    const QString caminho = Arquivo({
        "1CABECALHO DO RETORNO",
        LinhaRetorno("501", "20261107", "101500", "ABCDEFGHIJKL123456789012", "A", "123", "ACAO CONSULTORES LTDA"),
        LinhaRetorno("502", "20261107", "101600", "ZYXWVUTSRQPO123456789012", "A", "000124", "OUTRA"),
        // A short line: no client, still a note line.
        LinhaRetorno("503", "20261108", "120000", "C", "A", "999", "").left(64),
        "9RODAPE",
    });
    TNotaEletronicaBarueriHandle h;
    TKxDataSet* lista = h.LeArquivoRetorno(caminho);
    ASSERT_EQ(lista->RecordCount(), 3);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("ACAO CONSULTORES LTDA"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("EMISSAO"))->AsDate(), QDate(2026, 11, 7));
    EXPECT_EQ(h.GravaRetorno(lista), 1);

    auto r = Registros();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].value(1).toString(), QStringLiteral("501"));
    EXPECT_EQ(r[0].value(2).toDate(), QDate(2026, 11, 7));
    EXPECT_EQ(r[0].value(3).toTime(), QTime(10, 15));
    EXPECT_EQ(r[0].value(4).toString(), QStringLiteral("ABCDEFGHIJKL123456789012"));
    EXPECT_TRUE(r[0].value(5).toDate().isValid());
    EXPECT_EQ(r[0].value(7).toInt(), 1);
    EXPECT_TRUE(r[1].value(1).isNull());

    // Stored twice: the same values, read again later.
    m_banco.Execute({"Update NotaEletronica Set DtLeitura = '2026-01-01' Where Fk_PedidoNota = 1"});
    EXPECT_EQ(h.GravaRetorno(h.LeArquivoRetorno(caminho)), 1);
    const auto r2 = Registros();
    EXPECT_EQ(r2[0].mid(1, 4), r[0].mid(1, 4));
    EXPECT_GT(r2[0].value(5).toDate(), QDate(2026, 1, 1));
}

TEST_F(BarueriRetornoTest, RpsComZerosAEsquerdaAchaAMesmaNota)
{
    InsereNota({1, "000123", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    {
        TNotaEletronicaBarueriHandle h;
        Gera(h, QStringLiteral("zeros.txt"), QStringLiteral("1"));
    }
    for (const char* rps : {"123", "000123", "0000000123"}) {
        TNotaEletronicaBarueriHandle h;
        EXPECT_EQ(h.GravaRetorno(h.LeArquivoRetorno(
                      Arquivo({LinhaRetorno("777", "20261107", "101500", "X", "A", rps, "C")}))),
                  1)
            << rps;
    }
}

TEST_F(BarueriRetornoTest, RpsQueNaoENumeroNaoGravaNada)
{
    InsereNota({1, "000123", "A", 100, 2, 0, "2026-11-05", 1, {{11, "SRV1", 1, 10, "A"}}});
    {
        TNotaEletronicaBarueriHandle h;
        Gera(h, QStringLiteral("ruim.txt"), QStringLiteral("1"));
    }
    TNotaEletronicaBarueriHandle h;
    TKxDataSet* lista = h.LeArquivoRetorno(Arquivo({LinhaRetorno("801", "20261107", "101500", "X", "A", "123", "C"),
                                                    LinhaRetorno("802", "20261107", "101500", "X", "A", "12A", "C")}));
    EXPECT_THROW(h.GravaRetorno(lista), EKxError);
    EXPECT_TRUE(Registros()[0].value(1).isNull());
}

} // namespace

// The RPS file of a month: its bytes against a golden file and against the
// city's published layout, the address types, the checks that keep a note out
// and the recording that stands or falls with the file.
#include "nfse_fixture.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicahandle.h"
#include "sqlcomando.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using nfseteste::NfseTest;
using nfseteste::TNotaTeste;

// Each case gives an address, the type expected by the city layout, and the address with its
// prefix removed.
TEST(TipoEndereco, TabelaDeCasos)
{
    struct TCaso {
        const char* endereco;
        const char* tipo;
        const char* semTipo;
    } casos[] = {
        {"AVENIDA PAULISTA", "AV", "ENIDA PAULISTA"},   // rules AVEN and AV: the last one removes "AV"
        {"AV. PAULISTA", "AV", ". PAULISTA"},
        {"R. XV DE NOVEMBRO", "Rua", "R. XV DE NOVEMBRO"},  // "R " is not in the text as stored
        {"TRAVESSA DAS FLORES", "Travessa", "TRAVESSA DAS FLORES"},
        {"Rua Augusta", "Rua", "Augusta"},
        {"ALAMEDA SANTOS", "Alameda", "SANTOS"},
        {"Área Rural 3", "Área", "Rural 3"},
        {"ÁREA VERDE", "Área", "VERDE"},
        {"área verde", "", "área verde"},  // an accented prefix matches only the same capital
        {"PRAÇA DA SÉ", "Praça", "DA SÉ"},
        {"FAZENDA BOA VISTA", "Faz", "ENDA BOA VISTA"},
        {"EST. VELHA", "Estrada", "EST. VELHA"},  // the removal is sought in the text as stored
        {"JD. EUROPA", "Jardim", "JD. EUROPA"},
        {"JD EUROPA", "Jardim", "EUROPA"},
        {"VL MARIANA", "Vila", "VL MARIANA"},
        {"LAGOA SECA", "Lagoa", "SECA"},
        {"SEM TIPO 12", "", "SEM TIPO 12"},
        {"", "", ""},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.endereco);
        const QString endereco = QString::fromUtf8(c.endereco);
        // The two functions are checked on the same text and may disagree: a type can be
        // recognised even when nothing is removed, as with "R. XV DE NOVEMBRO".
        EXPECT_EQ(TNFEEletronicaHandle::TipoEndereco(endereco), QString::fromUtf8(c.tipo));
        EXPECT_EQ(TNFEEletronicaHandle::EnderecoSemTipo(endereco), QString::fromUtf8(c.semTipo));
    }
}

// The positions and kinds of the city's RPS layout, version 001, transcribed
// from its publication rather than from the program's layout.
struct TCampoLayout {
    // Positions are 1-based and inclusive, as in the publication.
    int inicio;
    int fim;
    char tipo;  // N digits, D date (8 digits), C text
};

// The header's five fields cover positions 1 to 28.
const TCampoLayout kCabecalho[] = {{1, 1, 'N'}, {2, 4, 'N'}, {5, 12, 'N'}, {13, 20, 'D'}, {21, 28, 'D'}};
// Detail fields cover positions 1 to 4440, and the last one, 441 to 4440, holds 4000 positions of
// description text.
const TCampoLayout kDetalhe[] = {
    {1, 1, 'N'},     {2, 6, 'C'},     {7, 11, 'C'},    {12, 23, 'N'},   {24, 31, 'D'},   {32, 32, 'C'},
    {33, 47, 'N'},   {48, 62, 'N'},   {63, 67, 'N'},   {68, 71, 'N'},   {72, 72, 'N'},   {73, 73, 'N'},
    {74, 87, 'N'},   {88, 95, 'N'},   {96, 107, 'N'},  {108, 182, 'C'}, {183, 185, 'C'}, {186, 235, 'C'},
    {236, 245, 'C'}, {246, 275, 'C'}, {276, 305, 'C'}, {306, 355, 'C'}, {356, 357, 'C'}, {358, 365, 'N'},
    {366, 440, 'C'}, {441, 4440, 'C'},
};
// The footer's four fields cover positions 1 to 38.
const TCampoLayout kRodape[] = {{1, 1, 'N'}, {2, 8, 'N'}, {9, 23, 'N'}, {24, 38, 'N'}};

// Converts a 1-based inclusive range into mid's 0-based start and length: {12, 23} becomes mid(11,
// 12).
QByteArray Campo(const QByteArray& linha, const TCampoLayout& c)
{
    return linha.mid(c.inicio - 1, c.fim - c.inicio + 1);
}

// Every listed field is checked. Text fields may hold only capital letters, digits, blanks and the
// listed signs, so lowercase or accented letters fail. Number and date fields must be one or more
// digits, so a field cut short by a short line fails.
void ConfereLayout(const QByteArray& linha, const TCampoLayout* campos, size_t n)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // Text columns: capitals, digits, blank and the signs the city accepts.
    static const QRegularExpression texto(QStringLiteral("^[A-Z0-9 @,\\-./;\\\\|]*$"));
    for (size_t i = 0; i < n; ++i) {
        const QString valor = QString::fromLatin1(Campo(linha, campos[i]));
        // When a field fails, the trace shows its positions and its value.
        SCOPED_TRACE(QStringLiteral("posições %1-%2: [%3]").arg(campos[i].inicio).arg(campos[i].fim).arg(valor).toStdString());
        if (campos[i].tipo == 'C')
            EXPECT_TRUE(texto.match(valor).hasMatch());
        else
            EXPECT_TRUE(digitos.match(valor).hasMatch());
    }
}

class ArquivoRpsTest : public NfseTest {
protected:
    // Points the handle at company 1, a whole month, the target file and the buffer's dataset,
    // then loads the notes into that dataset.
    void Carrega(TNFEEletronicaHandle& h, const QString& arquivo)
    {
        h.Empresa = 1;
        h.DataInicial = QDate(2026, 11, 1);
        h.DataFinal = QDate(2026, 11, 30);
        h.ArquivoRPS = arquivo;
        h.Notas = m_buffer.Notas();
        h.CarregaNotas();
    }

    // Lists every loaded row as "number:message". A note with two items appears twice, and a valid
    // note has an empty message.
    QStringList Erros()
    {
        QStringList erros;
        TKxDataSet* n = m_buffer.Notas();
        for (n->First(); !n->Eof(); n->Next())
            erros << n->FieldByName(QStringLiteral("numero"))->AsString() + QLatin1Char(':')
                         + n->FieldByName(QStringLiteral("mens_erro"))->AsString();
        return erros;
    }

    // Lists notes recorded as transmitted, meaning both the date and the time are set, as
    // "number/cancelled/sending cooperator", ordered by number.
    QStringList Transmitidas()
    {
        const auto q = TSqlComando{QStringLiteral("SELECT P.NUMERO, NE.CANCELADO, NE.FK_COOPERADOR_ENVIO FROM NOTAELETRONICA NE "
                                                  "JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = NE.FK_PEDIDONOTA "
                                                  "WHERE NE.DTTRANSMISSAO IS NOT NULL AND NE.HRTRANSMISSAO IS NOT NULL "
                                                  "ORDER BY P.NUMERO"),
                                   {}}
                           .CriaQuery();
        q->Open();
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("NUMERO"))->AsString() + QLatin1Char('/')
                     + q->FieldByName(QStringLiteral("CANCELADO"))->AsString() + QLatin1Char('/')
                     + q->FieldByName(QStringLiteral("FK_COOPERADOR_ENVIO"))->AsString();
        return r;
    }

    // The month of the golden file.
    void InsereMes()
    {
        // A regular note: two items, one repeating the other's description.
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1,
                    {{11, "SRV1", 2, 150, "Consultoria em processos\r\nfiscais", 9.75, 15},
                     {12, "SRV1", 1, 100, "Consultoria em processos\r\nfiscais", 0, 5}}});
        // Cancelled: written with "C", not recorded.
        InsereNota({2, "000102", "A", 100, 4, 0, "2026-11-04", 1, {{21, "SRV1", 1, 80, "Treinamento"}}});
        // ISS withheld, delivered in "São Paulo" (stored in mixed case): taxed in the city.
        InsereNota({3, "000103", "A", 100, 2, 15, "2026-11-05", 1, {{31, "SRV1", 1, 300, "Auditoria"}}});
        // ISS withheld, delivered in Campinas: taxed outside.
        InsereNota({4, "000104", "B", 102, 2, 9.75, "2026-11-06", 1, {{41, "SRV2", 1, 9.75, "Manutenção de ar"}}});
        // Two service codes: left out.
        InsereNota({5, "000105", "A", 100, 2, 0, "2026-11-07", 1,
                    {{51, "SRV1", 1, 10, "Parte um"}, {52, "SRV2", 1, 20, "Parte dois"}}});
        // A person without CPF, dotted postal code: indicator 3.
        InsereNota({6, "000106", "A", 101, 2, 0, "2026-11-08", 1, {{61, "SRV2", 3, 33.33, "Reparo"}}});
        // Goods and another month stay out of the load.
        InsereNota({7, "000107", "A", 100, 2, 0, "2026-11-09", 2, {{71, "SRV1", 1, 1, "Venda"}}});
        // This note's date is in the next month, outside the period that Carrega sets.
        InsereNota({8, "000108", "A", 100, 2, 0, "2026-12-01", 1, {{81, "SRV1", 1, 1, "Dezembro"}}});
        m_banco.Execute({
            "Insert Into PedidoNotaMensagem (Pk_PedidoNotaMensagem, Fk_PedidoNota, Ordem, Mensagem) "
            "Values (1, 1, 1, 'Contrato 55/2026')",
            // The note's title, and a contract's title whose origin key is the same number.
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, DtEmissao, "
            "ValorParcela) Values (1, 1, 215, 1, '000101/1', '2026-12-03', '2026-11-03', 309.75)",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, DtEmissao, "
            "ValorParcela) Values (2, 1, 400, 1, 'CT-1', '2026-12-10', '2026-11-03', 50)",
        });
    }

    // Holds the dataset that the handle loads into and that Erros reads back.
    TNFEEletronicaBufferHandle m_buffer;
};

// All five display options are on: gross value, net value, order, address and titles.
TEST_F(ArquivoRpsTest, MesComAsCincoOpcoesIgualAoArquivoDeReferencia)
{
    InsereMes();
    const QString caminho = Pasta() + QStringLiteral("/rps_mes.txt");
    QFile::remove(caminho);
    TNFEEletronicaHandle h;
    h.DemonstraValorBruto = true;
    h.DemonstraValorLiquido = true;
    h.DemonstraSeuPedido = true;
    h.DemonstraEndereco = true;
    h.DemonstraTitulos = true;
    Carrega(h, caminho);
    h.GeraArquivoRPS();
    // Notes 101, 102, 103, 104 and 106 are written. Note 105 has two service codes, 107 is goods
    // and 108 is in the next month.
    EXPECT_EQ(h.Registros, 5);

    QFile gerado(caminho);
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
    const QByteArray bytes = gerado.readAll();
    QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/rps_mes.txt"));
    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
    // The generated file must match the golden file byte for byte.
    EXPECT_EQ(bytes, referencia.readAll());

    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // The final "\n" is dropped before splitting so the split yields no empty last piece; each
    // line keeps its "\r".
    const QList<QByteArray> linhas = bytes.left(bytes.size() - 1).split('\n');
    // The file holds a header, five detail lines and a footer.
    ASSERT_EQ(linhas.size(), 7);
    for (const QByteArray& l : linhas)
        ASSERT_TRUE(l.endsWith('\r')) << "CR LF at every line end";
    // Returns line i without its trailing CR.
    const auto linha = [&linhas](int i) { return linhas.at(i).left(linhas.at(i).size() - 1); };
    // The header and footer are padded to 1440 positions, the detail lines to 4440.
    EXPECT_EQ(linha(0).size(), 1440);
    EXPECT_EQ(linha(6).size(), 1440);
    ConfereLayout(linha(0), kCabecalho, std::size(kCabecalho));
    EXPECT_EQ(linha(0).left(28), "1001123456782026110120261130");
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linha(i).size(), 4440);
        ConfereLayout(linha(i), kDetalhe, std::size(kDetalhe));
    }
    ConfereLayout(linha(6), kRodape, std::size(kRodape));
    // 400,00 + 80,00 + 300,00 + 9,75 + 99,99
    EXPECT_EQ(linha(6).left(38), "9" "0000005" "000000000088974" "000000000000000");

    // Each expected field is read with mid at its layout position minus one. For example, valor is
    // mid(32, 15), which is positions 33 to 47.
    struct TEsperado {
        const char* tprps;
        const char* numero;
        const char* sit;
        const char* valor;
        const char* codigo;
        const char* issRet;
        const char* indicador;
        const char* cpfCnpj;
        const char* tipoEnd;
    } esperados[] = {
        {"RPS-M", "000000000101", "T", "000000000040000", "02917", "2", "2", "12345678000195", "AV "},
        {"RPS-M", "000000000102", "C", "000000000008000", "02917", "2", "2", "12345678000195", "AV "},
        {"RPS-M", "000000000103", "T", "000000000030000", "02917", "1", "2", "12345678000195", "AV "},
        {"RPS  ", "000000000104", "F", "000000000000975", "07498", "1", "2", "98765432000110", "TRA"},
        {"RPS-M", "000000000106", "T", "000000000009999", "07498", "2", "3", "00000000000000", "RUA"},
    };
    // Note 101's value is 2 × 150,00 + 1 × 100,00 = 400,00, written as 40000 cents. Note 106's
    // value is 3 × 33,33 = 99,99. Note 104 is taxed outside the city, and it is the one with "RPS
    // " and situation F. Note 106's person has no CPF, so indicator 3 comes with zeros.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QByteArray l = linha(i + 1);
        const TEsperado& e = esperados[i];
        EXPECT_EQ(l.mid(1, 5), e.tprps);
        EXPECT_EQ(l.mid(11, 12), e.numero);
        EXPECT_EQ(l.mid(31, 1), e.sit);
        EXPECT_EQ(l.mid(32, 15), e.valor);
        EXPECT_EQ(l.mid(62, 5), e.codigo);
        // Every detail line in this month carries the same value in positions 68 to 71.
        EXPECT_EQ(l.mid(67, 4), "0500");
        EXPECT_EQ(l.mid(71, 1), e.issRet);
        EXPECT_EQ(l.mid(72, 1), e.indicador);
        EXPECT_EQ(l.mid(73, 14), e.cpfCnpj);
        // The address type is written as three positions in capitals: AV is padded with a blank,
        // and Travessa and Rua are cut to TRA and RUA.
        EXPECT_EQ(l.mid(182, 3), e.tipoEnd);
    }
    // The dotted postal code is read as its digits; the registration as its digits.
    EXPECT_EQ(linha(5).mid(357, 8), "13015100");
    EXPECT_EQ(linha(1).mid(87, 8), "11111111");
    // Windows-1252 one byte a position, accents folded in the text columns.
    EXPECT_EQ(linha(1).mid(107, 21), "ACAO CONSULTORES LTDA");
    // The description starts at position 441; trailing blanks are trimmed before the checks.
    const QByteArray discrim = linha(1).mid(440).trimmed();
    // The CR LF inside the item description becomes "|". The shared description is written once,
    // followed by each item's values.
    EXPECT_TRUE(discrim.startsWith("CONSULTORIA EM PROCESSOS|FISCAIS VLR.BRUTO. 150,00 VLR.LIQ. 150,00 VLR.BRUTO. 100,00"))
        << discrim.constData();
    EXPECT_TRUE(discrim.contains("|TITULO. 000101/1 VENCTO. 03/12/2026|")) << discrim.constData();
    EXPECT_FALSE(discrim.contains("CT-1")) << "a contract's title is not the note's";
    // The order, the note's message line and the service location from the address follow the
    // titles.
    EXPECT_TRUE(discrim.contains("|PEDIDO  PED-1|CONTRATO 55/2026|LOCAL DE SERVICO. RUA AUGUSTA 500")) << discrim.constData();
    // 13,5% of 400,00
    EXPECT_TRUE(discrim.endsWith("VALOR APROXIMADO DE TRIBUTOS 54,00 REAIS,  13,50  PORCENTO.")) << discrim.constData();

    // Notes 102 and 105 are missing from this list: the cancelled note is written but not
    // recorded, and the two-code note is never written. The rest are recorded with cancelled 0 and
    // sending cooperator 1.
    EXPECT_EQ(Transmitidas(), (QStringList{"000101/0/1", "000103/0/1", "000104/0/1", "000106/0/1"}));
}

// Six notes, each failing a different check except the last, which is valid.
TEST_F(ArquivoRpsTest, ValidaNotasCadaTextoEAsDuasAdmitidas)
{
    InsereNota({1, "000201", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV3", 1, 10, "Sem código"}}});
    InsereNota({2, "000202", "A", 100, 2, 0, "2026-11-03", 1, {{21, "SRV1", 1, 10, "Já foi"}}});
    InsereNota({3, "000203", "A", 103, 2, 0, "2026-11-03", 1, {{31, "SRV1", 1, 10, "Sem inscrições"}}});
    InsereNota({4, "000204", "A", 100, 4, 0, "2026-11-03", 1, {{41, "SRV1", 1, 10, "Cancelada"}}});
    InsereNota({5, "000205", "A", 100, 2, 0, "2026-11-03", 1, {{51, "SRV1", 1, 10, "Um"}, {52, "SRV2", 1, 10, "Dois"}}});
    InsereNota({6, "000206", "A", 100, 2, 0, "2026-11-03", 1, {{61, "SRV1", 1, 10, "Boa"}}});
    // Marks note 2 as transmitted, so it is reported as already sent.
    m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, DtTransmissao) "
                     "Values (GEN_ID(NOTAELETRONICA, 1), 2, '2026-11-04')"});
    const QString caminho = Pasta() + QStringLiteral("/rps_valida.txt");
    TNFEEletronicaHandle h;
    Carrega(h, caminho);
    // A note's messages are separated by commas, and the valid note's message is empty.
    EXPECT_EQ(Erros(), (QStringList{
                           "201:Código de serviço não preenchido,Item com código de serviço inválido",
                           "202:RPS Já enviada",
                           "203:Inscrição municipal e estadual inválidas",
                           "204:RPS cancelada",
                           "205:Nota com mais de um código de serviço",
                           "205:Nota com mais de um código de serviço",
                           "206:",
                       }));
    h.GeraArquivoRPS();
    // Notes 203, 204 and 206 are written, even though 203 and 204 carry error texts.
    EXPECT_EQ(h.Registros, 3) << "the registration and the cancellation texts are written";
    EXPECT_EQ(Transmitidas(), (QStringList{"000203/0/1", "000206/0/1"}))
        << "the cancelled note is written but not recorded, the one already sent not again";
}

// With no valid note, only the header and the footer are written.
TEST_F(ArquivoRpsTest, SemNotasValidasCabecalhoERodapeZerados)
{
    InsereNota({1, "000301", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV3", 1, 10, "Sem código"}}});
    const QString caminho = Pasta() + QStringLiteral("/rps_vazio.txt");
    TNFEEletronicaHandle h;
    Carrega(h, caminho);
    h.GeraArquivoRPS();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file's final line end leaves an empty third piece after the split.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 3);
    // The footer is type 9 followed by 37 zeros, since both the count and the totals are zero.
    EXPECT_EQ(linhas.at(1).left(38), QByteArray("9") + QByteArray(37, '0'));
    EXPECT_TRUE(Transmitidas().isEmpty());
}

TEST_F(ArquivoRpsTest, CommitQueFalhaNaoDeixaArquivoNemNotaGravada)
{
    InsereNota({1, "000401", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 10, "Boa"}}});
    // A commit that the database refuses once a note has its transmission date.
    m_banco.Execute({"CREATE EXCEPTION E_TESTE_COMMIT 'commit recusado'",
                     "CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                     "IF (EXISTS(SELECT 1 FROM NOTAELETRONICA WHERE DTTRANSMISSAO IS NOT NULL)) THEN "
                     "EXCEPTION E_TESTE_COMMIT; END"});
    const QString caminho = Pasta() + QStringLiteral("/rps_commit.txt");
    QFile::remove(caminho);
    TNFEEletronicaHandle h;
    Carrega(h, caminho);
    // The failed commit propagates out of GeraArquivoRPS. The file must not exist afterwards, so
    // the file and the recording stand or fall together.
    EXPECT_ANY_THROW(h.GeraArquivoRPS());
    EXPECT_FALSE(QFile::exists(caminho));
    m_banco.Execute({"DROP TRIGGER T_TESTE_COMMIT"});
    EXPECT_TRUE(Transmitidas().isEmpty());
    // Nothing was left under another name in the folder either.
    EXPECT_TRUE(QDir(Pasta()).entryList({QStringLiteral("rps_commit*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ArquivoRpsTest, ArquivoQueNaoPodeSerCriadoNaoGravaNotas)
{
    InsereNota({1, "000501", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 10, "Boa"}}});
    TNFEEletronicaHandle h;
    // The folder in this path does not exist, so the file cannot be created.
    Carrega(h, Pasta() + QStringLiteral("/nao/existe/rps.txt"));
    EXPECT_ANY_THROW(h.GeraArquivoRPS());
    // When the file fails, no note is recorded as transmitted.
    EXPECT_TRUE(Transmitidas().isEmpty());
}

} // namespace

namespace {

TEST_F(ArquivoRpsTest, NotaSemValorBrutoEscrevePercentualZero)
{
    // The only item is worth zero, so the note's gross value is zero.
    InsereNota({1, "000601", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 0, "Cortesia"}}});
    const QString caminho = Pasta() + QStringLiteral("/rps_zero.txt");
    TNFEEletronicaHandle h;
    Carrega(h, caminho);
    h.GeraArquivoRPS();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second line is the only detail line.
    const QByteArray detalhe = f.readAll().split('\n').at(1);
    // With a zero gross value the percentage is written as 0,00.
    EXPECT_TRUE(detalhe.mid(440).trimmed().endsWith("VALOR APROXIMADO DE TRIBUTOS 0,00 REAIS,  0,00  PORCENTO."))
        << detalhe.mid(440).trimmed().constData();
}

} // namespace

namespace {

TEST_F(ArquivoRpsTest, NotaTemNoMaximoUmRegistroEletronico)
{
    InsereNota({1, "000701", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 10, "Boa"}}});
    // GEN_ID advances the generator on each call, so the second insert gets a new key and can only
    // be refused because it repeats note 1.
    m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota) Values (GEN_ID(NOTAELETRONICA, 1), 1)"});
    EXPECT_ANY_THROW(m_banco.Execute(
        {"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota) Values (GEN_ID(NOTAELETRONICA, 1), 1)"}));
}

} // namespace

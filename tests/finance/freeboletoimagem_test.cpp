// The slip picture: the interleaved 2 of 5 elements against libzint and read
// back from the saved JPEG by zbarimg, the values at the form's positions, and
// the list's refusals.
#include "freeboletoimagem.h"

#include "boletos_fixture.h"
#include "freeboleto.h"
#include "freeboletolist.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <zint.h>

#include <functional>
#include <memory>

namespace freeboletoimagem_test {

using boletos_fixture::Novo;

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("(aceito)");
}

const QString Codigo44 = QStringLiteral("00193373700000001000500940144816060680935031");

bool Escuro(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Where two pictures differ: the box of the pixels that changed (null when none).
QRect Diferenca(const QImage& a, const QImage& b)
{
    QRect caixa;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                caixa |= QRect(x, y, 1, 1);
    return caixa;
}

// The bars as modules: a wide element is three.
QString Modulos(const QString& elementos)
{
    QString modulos;
    for (int k = 0; k < elementos.size(); ++k)
        modulos += QString(elementos.at(k) == QLatin1Char('1') ? 3 : 1, k % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
    return modulos;
}

TEST(FreeBoletoImagemBarras, ElementosDeCodigosConhecidos)
{
    struct Caso {
        const char* codigo;
        const char* elementos;
    };
    const Caso casos[] = {
        // 1 = 10001 (bars), 2 = 01001 (spaces), interleaved.
        {"12", "0000" "1001000011" "100"},
        // Odd count: a leading 0 (00110) pairs with the 1.
        {"1", "0000" "0100101001" "100"},
        {"", "0000" "100"},
        {"12A4", "Erro"},
        {" 12", "Erro"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFreeBoletoImagem::CodificaBarras(QString::fromLatin1(c.codigo)), QString::fromLatin1(c.elementos))
            << c.codigo;
    const QString sem = Codigo44.mid(1);
    EXPECT_EQ(TFreeBoletoImagem::CodificaBarras(sem), TFreeBoletoImagem::CodificaBarras(QLatin1Char('0') + sem));
}

TEST(FreeBoletoImagemBarras, IgualAoIntercalado2de5DaLibzint)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    simbolo->symbology = BARCODE_C25INTER;
    const QByteArray dados = Codigo44.toLatin1();
    ASSERT_LT(ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()), dados.size()),
              ZINT_ERROR);
    QString zint;
    for (int x = 0; x < simbolo->width; ++x)
        zint += (simbolo->encoded_data[0][x >> 3] >> (x & 7)) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(Modulos(TFreeBoletoImagem::CodificaBarras(Codigo44)), zint);
}

TEST(FreeBoletoImagemBarras, QuarentaEQuatroDigitosNoLugarDoFormulario)
{
    const QImage barras = TFreeBoletoImagem::DesenhaCodigoBarras(TFreeBoletoImagem::CodificaBarras(Codigo44));
    EXPECT_EQ(barras.width(), 405);
    EXPECT_EQ(barras.height(), 50);

    TFreeBoleto boleto;
    TDadosGerados dados;
    dados.CodigoBarras = Codigo44;
    const QImage slip = TFreeBoletoImagem::DesenhaDados(boleto, dados);
    ASSERT_EQ(slip.size(), QSize(697, 1075));
    for (int y : {1000, 1025, 1049})
        for (int x = 0; x < 405; ++x)
            ASSERT_EQ(Escuro(slip, 16 + x, y), Escuro(barras, x, 0)) << x << "," << y;
    // Nothing of the bars outside their place.
    const QImage branco = TFreeBoletoImagem::FormularioEmBranco();
    EXPECT_EQ(Diferenca(slip.copy(0, 980, 697, 95), branco.copy(0, 980, 697, 95)).translated(0, 980),
              QRect(16, 1000, 405, 50));
}

TEST(FreeBoletoImagemBarras, LetraNaoDesenhaBarrasMasORestoSim)
{
    EXPECT_TRUE(TFreeBoletoImagem::DesenhaCodigoBarras(QStringLiteral("Erro")).isNull());
    TFreeBoleto boleto;
    boletos_fixture::Bancos().at(0).Preenche(boleto);
    TDadosGerados dados;
    dados.CodigoBarras = Codigo44.left(20) + QLatin1Char('X') + Codigo44.mid(21);
    dados.LinhaDigitavel = QStringLiteral("00190.00009 01234.567004 12345.678901 2 12340000012345");
    const QImage slip = TFreeBoletoImagem::DesenhaDados(boleto, dados);
    const QImage branco = TFreeBoletoImagem::FormularioEmBranco();
    EXPECT_TRUE(Diferenca(slip.copy(16, 1000, 405, 50), branco.copy(16, 1000, 405, 50)).isNull());
    // The typed line, the payer and the values are there.
    const QRect linha = Diferenca(slip.copy(215, 705, 480, 20), branco.copy(215, 705, 480, 20));
    EXPECT_FALSE(linha.isNull());
    EXPECT_FALSE(Diferenca(slip.copy(60, 237, 300, 12), branco.copy(60, 237, 300, 12)).isNull());
}

TEST(FreeBoletoImagemDesenho, CadaLinhaDeInstrucaoNoSeuLugar)
{
    // Each added line changes only its own band, 13 pixels under the one before.
    TFreeBoleto boleto;
    boletos_fixture::Bancos().at(0).Preenche(boleto);
    TDadosGerados dados;
    QImage antes = TFreeBoletoImagem::DesenhaDados(boleto, dados);
    for (int i = 0; i < 5; ++i) {
        boleto.Instrucoes << QStringLiteral("HHHHHHHH");
        const QImage depois = TFreeBoletoImagem::DesenhaDados(boleto, dados);
        for (int a : TFreeBoletoImagem::Copias) {
            const QRect faixa = Diferenca(antes.copy(0, a + 150, 540, 82), depois.copy(0, a + 150, 540, 82))
                                    .translated(0, a + 150);
            SCOPED_TRACE(testing::Message() << "linha " << i << " cópia " << a);
            EXPECT_GE(faixa.top(), a + 163 + 13 * i);
            EXPECT_LE(faixa.top(), a + 163 + 13 * i + 4);
            EXPECT_LE(faixa.bottom(), a + 163 + 13 * i + 13);
            EXPECT_GE(faixa.left(), 6);
            EXPECT_LE(faixa.left(), 9);
        }
        antes = depois;
    }
}

TEST(FreeBoletoImagemDesenho, LinhaDaCidadeDoSacado)
{
    struct Caso {
        const char* cep;
        const char* cidade;
        const char* estado;
        const char* linha;
    };
    const Caso casos[] = {
        {"01000-000", "Cidade", "SP", "01000-000 - Cidade - SP"},
        {"", "Cidade", "SP", "Cidade - SP"},
        {"", "", "SP", "SP"},
        {"01000-000", "", "SP", "01000-000 - SP"},
        {"", "", "", ""},
    };
    for (const Caso& c : casos) {
        TSacado sacado;
        sacado.Cep = QString::fromUtf8(c.cep);
        sacado.Cidade = QString::fromUtf8(c.cidade);
        sacado.Estado = QString::fromUtf8(c.estado);
        EXPECT_EQ(TFreeBoletoImagem::LinhaCidade(sacado), QString::fromUtf8(c.linha)) << c.linha;
    }
}

TEST(FreeBoletoImagemLista, Recusas)
{
    TFreeBoletoImagem imagem(nullptr, true);
    EXPECT_EQ(imagem.Indice(), -1);
    EXPECT_EQ(imagem.BoletoAtual(), nullptr);
    EXPECT_EQ(imagem.TrackBarDelay(), 600);
    EXPECT_EQ(Mensagem([&] { imagem.Visualizar(); }), QStringLiteral("Não há boletos na lista!"));
    imagem.Boletos().Add(Novo());
    const QString arquivo = TKxTestDatabase::WorkDir() + QStringLiteral("/recusa.jpg");
    EXPECT_EQ(Mensagem([&] { imagem.SalvarImagem(QString(), 0); }),
              QStringLiteral("Especifique o arquivo para gravação!"));
    EXPECT_EQ(Mensagem([&] { imagem.SalvarImagem(arquivo, 1); }), QStringLiteral("Índice fora da faixa!"));
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    // A headless run has no preview window to open.
    const auto anterior = TFreeBoletoImagem::SetVisualizador({});
    EXPECT_TRUE(Mensagem([&] { imagem.Visualizar(); }).startsWith(QLatin1Char('-')));
    TFreeBoletoImagem::SetVisualizador(anterior);
}

TEST(FreeBoletoImagemLista, TrocarAPosseRecomecaALista)
{
    TFreeBoletoImagem imagem(nullptr, true);
    imagem.Boletos().Add(Novo());
    imagem.SetIndice(0);
    TFreeBoleto proprio;
    boletos_fixture::Bancos().at(1).Preenche(proprio);
    imagem.SetDestruirBoletos(false);
    EXPECT_FALSE(imagem.DestruirBoletos());
    EXPECT_EQ(imagem.Boletos().Count(), 0);
    EXPECT_EQ(imagem.BoletoAtual(), nullptr);
    // A list that does not own its slips leaves them to their owner.
    imagem.Boletos().Add(&proprio);
}

TEST(FreeBoletoImagemLista, VisualizarComecaNoPrimeiro)
{
    TFreeBoletoImagem imagem;
    imagem.Boletos().Add(Novo(0));
    imagem.Boletos().Add(Novo(1));
    imagem.SetIndice(1);
    int visto = -2;
    const auto anterior = TFreeBoletoImagem::SetVisualizador([&](TFreeBoletoImagem& i) { visto = i.Indice(); });
    imagem.Visualizar();
    TFreeBoletoImagem::SetVisualizador(anterior);
    EXPECT_EQ(visto, 0);
}

QString Zbar(const QString& arquivo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        ADD_FAILURE() << "zbarimg não encontrado: instale o pacote zbar-tools (scripts/kova.sh setup)";
        return {};
    }
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
    zbar.waitForFinished(30000);
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}

TEST(FreeBoletoImagemSalvar, JpegDeCadaBancoLidoPeloZbar)
{
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_jpeg");
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    TFreeBoletoImagem imagem;
    const auto& bancos = boletos_fixture::Bancos();
    for (int i = 0; i < int(bancos.size()); ++i)
        imagem.Boletos().Add(Novo(i));
    for (int i = 0; i < int(bancos.size()); ++i) {
        SCOPED_TRACE(bancos[i].Codigo);
        const QString arquivo = pasta + QStringLiteral("/boleto_%1.jpg").arg(QLatin1String(bancos[i].Codigo));
        imagem.SalvarImagem(arquivo, i);
        EXPECT_EQ(imagem.Indice(), i);
        const QString codigo = imagem.Boletos().Items(i)->DadosGerados().CodigoBarras;
        ASSERT_EQ(codigo.size(), 44);
        QImage lida;
        ASSERT_TRUE(lida.load(arquivo, "JPG"));
        EXPECT_EQ(lida.size(), QSize(697, 1075));
        EXPECT_EQ(Zbar(arquivo), codigo);
    }
    // Only the finished files: no temporary left behind.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), bancos.size());
}

TEST(FreeBoletoImagemSalvar, RecusaDoBancoChegaAoChamador)
{
    TFreeBoletoImagem imagem;
    TFreeBoleto* boleto = Novo(0);
    boleto->Cedente.CodigoBanco = QStringLiteral("999");
    imagem.Boletos().Add(boleto);
    const QString arquivo = TKxTestDatabase::WorkDir() + QStringLiteral("/recusado.jpg");
    QFile::remove(arquivo);
    EXPECT_EQ(Mensagem([&] { imagem.SalvarImagem(arquivo, 0); }),
              QStringLiteral("Classe não definida para o banco \"999\""));
    EXPECT_FALSE(QFileInfo::exists(arquivo));
}

}  // namespace freeboletoimagem_test

// The manifest printout on the character grid: texts caught where they are
// drawn, with the line and column they fall on, page by page.
#include "../lancamentos_fixture.h"

#include "frmimpressaoromaneio.h"
#include "romaneiorelatoriohandle.h"

#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace test_romaneiorelatorio {
namespace {

struct TTexto {
    int Linha;
    int Coluna;
    QString Texto;
};

// The printout with every drawn text kept, split into pages where the line
// number goes back up the sheet (each page is printed top to bottom).
class TRelatorioCapturado final : public TRomaneioRelatorioHandle {
public:
    QVector<QVector<TTexto>> Paginas;

    void Imprime(const QStringList& romaneios, const QString& nome)
    {
        Romaneios = romaneios;
        SetOrientation(1);
        QDir().mkpath(TKxTestDatabase::WorkDir());
        ExecutePdf(QDir(TKxTestDatabase::WorkDir()).filePath(nome + QStringLiteral(".pdf")));
    }

    // The texts of a page on a line, joined left to right with their columns.
    QString Linha(int pagina, int linha) const
    {
        QStringList partes;
        for (const TTexto& t : Paginas.value(pagina))
            if (t.Linha == linha && !t.Texto.startsWith(QStringLiteral("____")))
                partes << QStringLiteral("%1:%2").arg(t.Coluna).arg(t.Texto);
        return partes.join(QLatin1Char('|'));
    }
    // The line of the first text of the page starting with the prefix; -1 when none.
    int LinhaDe(int pagina, const QString& prefixo) const
    {
        for (const TTexto& t : Paginas.value(pagina))
            if (t.Texto.startsWith(prefixo))
                return t.Linha;
        return -1;
    }
    int Conta(int pagina, const QString& prefixo) const
    {
        int n = 0;
        for (const TTexto& t : Paginas.value(pagina))
            n += t.Texto.startsWith(prefixo) ? 1 : 0;
        return n;
    }
    bool Regua(int pagina, int linha) const
    {
        for (const TTexto& t : Paginas.value(pagina))
            if (t.Linha == linha && t.Coluna == 2 && t.Texto == QString(161, QLatin1Char('_')))
                return true;
        return false;
    }

protected:
    void DesenhaTexto(double x, double y, const QString& text) override
    {
        const int linha = int(std::lround(y / LineHeight()));
        if (Paginas.isEmpty() || linha < m_ultimaLinha)
            Paginas.append(QVector<TTexto>{});
        m_ultimaLinha = linha;
        Paginas.last().append({linha, int(std::lround(x / ColWidth())), text});
    }

private:
    int m_ultimaLinha = 0;
};

class RomaneioRelatorioTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'KOVA MATRIZ', CNPJ = '11222333000181', IE = '110042490114', "
            "ENDERECO = ' RUA UM ', NUMERO = '10', BAIRRO = 'CENTRO' WHERE PK_EMPRESAS = 1",
            "UPDATE ALLCLIFOR SET NOMERESUMIDO = 'CLIENTE CEM', CPF = '33444555000166' WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CPF, TRANSPORTADORA) "
            "VALUES (300, 'TRANSPORTES A LTDA', 'TRANSP A', '55666777000188', '1')",
            // The carrier's own default address, and another one that is not.
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, ENDERECO, BAIRRO, IE, FK_UF) "
            "VALUES (3001, 300, 1, '1', 'AV DA TRANSPORTADORA', 'PORTO', '998877', 'SP')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, FK_UF) "
            "VALUES (3002, 300, 1, '1', 'RUA DO DEPOSITO', 'RJ')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, PRODATIVO) "
            "VALUES ('PARAFUSO-SEXTAVADO-1', 'PARAFUSO', 'UN', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, PRODATIVO) VALUES ('P2', 'PORCA', 'UN', '1')",
            "INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, MOTORISTA, PLACA, FK_UFVEICULO, DATA_SAIDA, HORA_SAIDA, "
            "OBSERVACAO) VALUES (900, 300, 'JOAO', 'ABC1234', 'SP', '2026-03-12', '08:30', 'FRAGIL')",
            "INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, DATA_SAIDA) VALUES (901, 300, '2026-03-13')",
            "INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, DATA_SAIDA) VALUES (902, 300, '2026-03-14')",
        });
        InsereNota(12, true, {{QStringLiteral("FK_TRANSP"), 300}, {QStringLiteral("NUMERO"), QStringLiteral("001234")},
                              {QStringLiteral("TOTALGERAL"), D("1500.50")},
                              {QStringLiteral("DATAGERACAO"), QDate(2026, 3, 10)}});
        InsereNota(13, true, {{QStringLiteral("FK_TRANSP"), 300}});
        InsereItem(1201, 12, true, "PARAFUSO-SEXTAVADO-1", "2.5", "10",
                   {{QStringLiteral("PESOBRUTOTOTAL"), D("1.25")}, {QStringLiteral("PESOLIQUIDOTOTAL"), D("1")},
                    {QStringLiteral("FK_CFOP"), QStringLiteral("5102")}});
        InsereItem(1301, 13, true, "P2", "3", "1", {{QStringLiteral("PESOBRUTOTOTAL"), D("2")}});
        Liga(900, 12);
        Liga(901, 13);
    }

    void Liga(int romaneio, int nota)
    {
        Insere(QStringLiteral("ROMANEIOPEDIDONOTA"), {{QStringLiteral("PK_ROMANEIOPEDIDONOTA"), nota * 10},
                                                      {QStringLiteral("FK_ROMANEIO"), romaneio},
                                                      {QStringLiteral("FK_PEDIDONOTA"), nota}});
    }
};

TEST_F(RomaneioRelatorioTest, EachManifestOnItsOwnSheetsWithItsOwnTotalsAndTheCarriersOwnAddress)
{
    TRelatorioCapturado rel;
    rel.Imprime({QStringLiteral("900"), QStringLiteral("901")}, QStringLiteral("romaneios"));
    ASSERT_EQ(rel.Paginas.size(), 2);

    // The header, with the sheet number starting again for the second manifest.
    EXPECT_EQ(rel.Linha(0, 3), QString::fromUtf8("32:Empresa : KOVA MATRIZ|85:CNPJ     : 11222333000181|133:Romaneio: 900"));
    EXPECT_EQ(rel.Linha(0, 4), QString::fromUtf8("32:Endereço: RUA UM,10|85:IE       : 110042490114|133:Folha   : 1"));
    EXPECT_TRUE(rel.Linha(1, 3).endsWith(QStringLiteral("133:Romaneio: 901")));
    EXPECT_TRUE(rel.Linha(1, 4).endsWith(QStringLiteral("133:Folha   : 1")));
    for (int linha : {2, 6, 9, 11})
        EXPECT_TRUE(rel.Regua(0, linha)) << linha;

    // The recipient with the note's delivery address.
    EXPECT_EQ(rel.Linha(0, 8), QString::fromUtf8("2:Destinatários"));
    EXPECT_EQ(rel.Linha(0, 12), QString::fromUtf8("2:CLIENTE CEM|21:33.444.555/0001-66|39:RUA DA ENTREGA,|67:|85:São Paulo|103:RJ|106:|124:|134:"));

    // The product line: code cut to 17, quantity with four decimals, the
    // number as an integer, the note's total.
    const int produto = rel.LinhaDe(0, QStringLiteral("PARAFUSO-SEXTAVAD"));
    ASSERT_GT(produto, 12);
    const QString linhaProduto = rel.Linha(0, produto);
    for (const char* parte : {"2:PARAFUSO-SEXTAVAD|", "19:PARAFUSO|", "51:UN|", ":2,5000|", ":1.234|", ":1|",
                              ":10/03/2026|", ":1.500,50|", ":33.444.555/0001-66|", ":5102"})
        EXPECT_TRUE(linhaProduto.contains(QString::fromUtf8(parte))) << parte << " in " << linhaProduto.toStdString();
    EXPECT_FALSE(linhaProduto.contains(QStringLiteral("PARAFUSO-SEXTAVADO")));

    // The footer: the carrier's own address, the first manifest's totals only.
    const int rodape = rel.LinhaDe(0, QStringLiteral("Transportadora: "));
    ASSERT_EQ(rodape, produto + 2);
    EXPECT_EQ(rel.Linha(0, rodape), QStringLiteral("2:Transportadora: TRANSP A|66:CNPJ  : 55666777000188|95:IE: 998877"));
    EXPECT_EQ(rel.Linha(0, rodape + 1), QString::fromUtf8("2:Endereço: AV DA TRANSPORTADORA|66:Bairro: PORTO|"
                                                            "95:Município   : São Paulo|123:UF: SP"));
    EXPECT_EQ(rel.Linha(0, rodape + 2),
              QString::fromUtf8("2:Qtd. Volumes: 2,50|26:Espécie Volumes:                    |"
                                "66:Numeração Volumes: 3|95:Peso Bruto  : 1,2500"));
    EXPECT_EQ(rel.Linha(0, rodape + 3), QStringLiteral("2:Motorista   : JOAO|66:Placa : ABC1234|84:UF: SP|"
                                                       "95:Peso Liquido: 1,0000|120:|Carimbo/Assinatura           |"));
    EXPECT_EQ(rel.Linha(0, rodape + 4),
              QString::fromUtf8("2:Data Saída  : 12/03/2026|26:Hora Saída: 08:30|120:|                             |"));
    EXPECT_EQ(rel.Linha(0, rodape + 5), QString::fromUtf8("2:Observação  : FRAGIL|120:|                             |"));
    const int rodape2 = rel.LinhaDe(1, QStringLiteral("Transportadora: "));
    EXPECT_TRUE(rel.Linha(1, rodape2 + 2).startsWith(QStringLiteral("2:Qtd. Volumes: 3,00|"))) << rel.Linha(1, rodape2 + 2).toStdString();
    EXPECT_TRUE(rel.Linha(1, rodape2 + 2).endsWith(QStringLiteral("95:Peso Bruto  : 2,0000")));
}

TEST_F(RomaneioRelatorioTest, AManifestWithoutNotesPrintsHeadingsAndAnEmptyFooter)
{
    TRelatorioCapturado rel;
    rel.Imprime({QStringLiteral("902")}, QStringLiteral("romaneiovazio"));
    ASSERT_EQ(rel.Paginas.size(), 1);
    EXPECT_EQ(rel.LinhaDe(0, QString::fromUtf8("Destinatários")), 8);
    // The recipients' closing rule, then the products heading one line down.
    EXPECT_TRUE(rel.Regua(0, 12));
    EXPECT_EQ(rel.LinhaDe(0, QStringLiteral("Produtos")), 13);
    const int rodape = rel.LinhaDe(0, QStringLiteral("Transportadora: "));
    EXPECT_EQ(rodape, 18);
    EXPECT_EQ(rel.Linha(0, rodape), QStringLiteral("2:Transportadora: |66:CNPJ  : |95:IE: "));
    EXPECT_TRUE(rel.Linha(0, rodape + 2).startsWith(QStringLiteral("2:Qtd. Volumes: 0,00|")));
    EXPECT_TRUE(rel.Linha(0, rodape + 2).endsWith(QStringLiteral("95:Peso Bruto  : 0,0000")));
}

// Products from line 18 to 56; the 57th line breaks: a rule on line 58, then
// the header with sheet 2 and the products heading again, not the recipients'.
TEST_F(RomaneioRelatorioTest, TheFiftySeventhLineBreaksThePageAndRepeatsTheBlocksHeading)
{
    for (int i = 2; i <= 41; ++i)
        InsereItem(1200 + i, 12, true, "P2", "1", "1");
    TRelatorioCapturado rel;
    rel.Imprime({QStringLiteral("900")}, QStringLiteral("romaneiolongo"));
    ASSERT_EQ(rel.Paginas.size(), 2);
    EXPECT_EQ(rel.LinhaDe(0, QStringLiteral("PARAFUSO-SEXTAVAD")), 18);
    EXPECT_EQ(rel.Conta(0, QStringLiteral("PARAFUSO-SEXTAVAD")) + rel.Conta(0, QStringLiteral("P2")), 39);
    EXPECT_FALSE(rel.Linha(0, 56).isEmpty());
    EXPECT_TRUE(rel.Linha(0, 57).isEmpty());
    EXPECT_TRUE(rel.Regua(0, 58));
    EXPECT_TRUE(rel.Linha(1, 4).endsWith(QStringLiteral("133:Folha   : 2")));
    EXPECT_EQ(rel.LinhaDe(1, QStringLiteral("Produtos")), 9);
    EXPECT_EQ(rel.LinhaDe(1, QString::fromUtf8("Destinatários")), -1);
    EXPECT_EQ(rel.Conta(1, QStringLiteral("P2")), 2);
    EXPECT_EQ(rel.LinhaDe(1, QStringLiteral("P2")), 13);
    const int rodape = rel.LinhaDe(1, QStringLiteral("Transportadora: "));
    EXPECT_TRUE(rel.Linha(1, rodape + 2).startsWith(QStringLiteral("2:Qtd. Volumes: 42,50|")));
}

class FrmImpressaoRomaneioTest : public RomaneioRelatorioTest {
protected:
    void TearDown() override
    {
        TKxPrint::SetPreviewRunner({});
        RomaneioRelatorioTest::TearDown();
    }
};

TEST_F(FrmImpressaoRomaneioTest, PeriodIsCheckedAndOnlyTickedManifestsArePrinted)
{
    int previews = 0;
    TKxPrint::SetPreviewRunner([&previews](QPrintPreviewDialog*) {
        ++previews;
        return 0;
    });
    TfrmImpressaoRomaneio tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.show();

    TKxScriptedMessageSink caixas;
    tela.DTPDataInicial->setDate(QDate(2026, 3, 13));
    EXPECT_EQ(tela.lbeInicial->text(), QStringLiteral("13/03/2026"));
    tela.DTPDataFinal->setDate(QDate(2026, 3, 12));
    tela.btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Data final não pode ser menor que a data inicial.")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);

    caixas.Clear();
    tela.lbeInicial->setText(QStringLiteral("12/03/2026"));
    tela.lbeInicialExit();
    tela.lbeFinal->setText(QStringLiteral("13/03/2026"));
    tela.lbeFinalExit();
    EXPECT_EQ(tela.DTPDataInicial->date(), QDate(2026, 3, 12));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsRomaneios);
    EXPECT_EQ(tela.KXDBGNotas->DataSet()->RecordCount(), 2);

    tela.btnFinish->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Não foi selecionado Romaneio para impressão.")});
    EXPECT_EQ(previews, 0);

    tela.KXDBGNotas->SelectAllRows(true);
    EXPECT_EQ(tela.RomaneiosMarcados(), (QStringList{QStringLiteral("900"), QStringLiteral("901")}));
    tela.btnFinish->click();
    EXPECT_EQ(previews, 1);
}

}  // namespace
}  // namespace test_romaneiorelatorio

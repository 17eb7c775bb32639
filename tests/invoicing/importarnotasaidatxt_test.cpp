// The outgoing note filled from a text file: a good file fills items,
// messages, instalments and creates what the database lacks; a bad file is
// refused whole, naming its line and field, with nothing created and the note
// as it was.
#include "importarnotasaidatxthandle.h"

#include "../documents/documentos_fixture.h"

#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxcp1252.h"
#include "kxmessagesink.h"
#include "nota.h"
#include "notasaida.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Adds what the good text file needs on top of the documents fixture: unit UN, product P1,
// operation 1 and macro M1 enabled for the default automation, and the operation's complement row;
// each test gets a fresh message sink and temporary folder.
class ImportarNotaSaidaTXTTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
            "VALUES (1, 1, 'M1', 'M1')",
            // The operation's complement gives the items their formula and physical operation.
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
            "FK_MACRO, FK_MACROPESFISICA, FK_OPERFISICA, ATIVO, DESDOBRAMENTOIPI) VALUES (1, 1, 1, 'M1', 'M1', 1, 1, '1')",
        });
        // A new scripted sink for each test, so Count and Texts hold only that test's dialogs.
        m_dialogo = std::make_unique<TKxScriptedMessageSink>();
        ASSERT_TRUE(m_dir.isValid());
    }

    // The good file's lines in order, split on CRLF, so line n of the file is index n - 1 and a
    // case can replace one line by its number.
    static QStringList LinhasBoas()
    {
        QFile arquivo(QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt"));
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        // The stored file is read as UTF-8; the Windows test re-encodes these same lines.
        return QString::fromUtf8(arquivo.readAll()).split(QStringLiteral("\r\n"));
    }

    // Writes into the temporary folder, truncating; with the default name each call overwrites the
    // file the previous case wrote.
    QString Grava(const QByteArray& bytes, const QString& nome = QStringLiteral("nota.txt"))
    {
        const QString caminho = m_dir.filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(bytes);
        return caminho;
    }

    // A note being inserted, of operation 1 and condition 1.
    std::unique_ptr<TNotaSaida> NovaNota()
    {
        // Key -1 and then Append put the note into insert mode, which the import requires;
        // operation and condition 1 match the rows inserted in SetUp.
        auto nota = std::make_unique<TNotaSaida>();
        nota->LoadByPk(-1);
        nota->Append();
        nota->SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, 1);
        return nota;
    }

    // The Conta of the four tables joined by slashes, so one comparison shows whether any party,
    // address, product or classification was created.
    QString Cadastros()
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(Conta(QStringLiteral("ALLCLIFOR")))
            .arg(Conta(QStringLiteral("ALLENDCLIFOR")))
            .arg(Conta(QStringLiteral("FATPRODUTO")))
            .arg(Conta(QStringLiteral("FATCLASFISCAL")));
    }

    QString Coluna(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? QStringLiteral("<none>") : linhas[0][0].toString();
    }

    std::unique_ptr<TKxScriptedMessageSink> m_dialogo;
    QTemporaryDir m_dir;
};

// From the cases: empty fields are counted, including a trailing one; blanks at the start of a
// field go but blanks at its end stay; quotes are kept and a semicolon inside quotes does not
// split; "Null" stays as text.
TEST(ImportarNotaSaidaTXTCampos, EmptyFieldsCountQuotesKeepSemicolonsAndLeadingBlanksGo)
{
    const struct {
        const char* Linha;
        QStringList Campos;
    } casos[] = {
        {"30;1;;3", {"30", "1", "", "3"}},
        {"30;  a; b ;", {"30", "a", "b ", ""}},
        {"30;\"x;y\";'z'", {"30", "\"x;y\"", "'z'"}},
        {"10;Null;", {"10", "Null", ""}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TImportarNotaSaidaTXTHandle::SeparaCampos(QString::fromUtf8(caso.Linha)), caso.Campos) << caso.Linha;
}

// The unit price is the total over the quantity, with just enough decimals that price × quantity
// rounded to two places gives the total back: 3.333 × 3 = 9.999, which rounds to 10.00; 0.003 × 3
// = 0.009, which rounds to 0.01.
TEST(ImportarNotaSaidaTXTCampos, UnitPriceTimesQuantityRoundsBackToTheTotal)
{
    const struct {
        const char* Total;
        const char* Quantidade;
        const char* Preco;
    } casos[] = {
        {"10.00", "3", "3.333"},
        {"60.00", "2", "30.00"},
        {"100.00", "7", "14.286"},  // 100,002 rounds to 100,00
        {"0.01", "3", "0.003"},
    };
    for (const auto& caso : casos) {
        const TKxDecimal preco = TImportarNotaSaidaTXTHandle::PrecoUnitario(Dec(caso.Total), Dec(caso.Quantidade));
        EXPECT_EQ(preco.ToString(), QString::fromLatin1(caso.Preco)) << caso.Total << "/" << caso.Quantidade;
        EXPECT_EQ((preco * Dec(caso.Quantidade)).Rescaled(2), Dec(caso.Total));
    }
}

// Punctuation is removed and letters are kept in upper case, so "12.abc.345/01de-35" becomes
// "12ABC34501DE35".
TEST(ImportarNotaSaidaTXTCampos, DocumentKeepsDigitsAndTheLettersOfANewCnpj)
{
    EXPECT_EQ(TImportarNotaSaidaTXTHandle::DocumentoSemPontuacao(QStringLiteral("12.345.678/0001-99")),
              QStringLiteral("12345678000199"));
    EXPECT_EQ(TImportarNotaSaidaTXTHandle::DocumentoSemPontuacao(QStringLiteral("12.abc.345/01de-35")),
              QStringLiteral("12ABC34501DE35"));
}

TEST_F(ImportarNotaSaidaTXTTest, GoodFileFillsTheNoteAndCreatesWhatIsMissing)
{
    auto nota = NovaNota();
    ImportaNotaSaidaTXT(nota.get(), QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt"));
    // A good import ends with exactly one dialog, the closing message.
    EXPECT_EQ(m_dialogo->Texts(), QStringList{QStringLiteral("Processo concluido, verifique os dados importados.")});

    EXPECT_EQ(nota->GetFieldAsDateTime(TNota::dataEmissao).date(), QDate(2026, 3, 10));
    // The recipient: district empty in the file, the later fields not shifted.
    const qint64 cliFor = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    ASSERT_GT(cliFor, 0);
    // The recipient is created as a customer of type J, with the document stored without
    // punctuation.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NOME || '|' || CPF || '|' || TIPOPESSOA || '|' || FONE || '|' || EMAIL "
                                    "|| '|' || CLIENTE FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(cliFor)),
              QStringLiteral("MERCADO SÃO JOÃO LTDA|12345678000199|J|1133334444|compras@mercado.com.br|1"));
    // BAIRRO may be stored as null, so COALESCE makes an empty district show as nothing between
    // the bars.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NUMERO || '|' || COALESCE(BAIRRO, '') || '|' || CEP || '|' || "
                                    "FK_MUNICIPIO || '|' || FK_UF || '|' || IE FROM ALLENDCLIFOR WHERE FK_CLIFOR = %1")
                         .arg(cliFor)),
              QStringLiteral("100||01234567|1|SP|123456789000"));

    TItemPedidoNota* itens = nota->GetItems();
    ASSERT_EQ(itens->RecordCount(), 2);
    QStringList linhas;
    // Items are read into strings and sorted, so the check does not depend on the order of the
    // items.
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char('|') +
                      itens->GetFieldAsString(TItemPedidoNota::descricaoRed) + QLatin1Char('|') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::quantidade).ToString() + QLatin1Char('|') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).ToString() + QLatin1Char('|') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::VlrFrete).ToString();
    linhas.sort();
    // PNOVO gets the unit price from the PrecoUnitario example, 10 / 3 = 3.333; only it carries
    // freight, and the unit price has ten decimals in the note.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("P1|PARAFUSO|2.0000|30.0000000000|0.00"),
                                   QStringLiteral("PNOVO|VÁLVULA DE PRESSÃO|3.0000|3.3330000000|1.50")}));
    // The product missing from the database is created with the file's description, unit UN and
    // classification.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT P.DESCRICAO || '|' || P.FK_UNIDADEVENDA || '|' || C.CLASSIFICACAO FROM "
                                    "FATPRODUTO P JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                                    "WHERE P.PK_PRODUTO = 'PNOVO'")),
              QStringLiteral("VÁLVULA DE PRESSÃO|UN|8481.80.99"));

    // The 256 characters of the message in two rows.
    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    // 200 + 56 = 256: the message is split into rows of at most 200 characters, each with its own
    // order.
    ASSERT_EQ(mensagens->RecordCount(), 2);
    QStringList ordens;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        ordens << QStringLiteral("%1:%2").arg(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem))
                      .arg(mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem).size());
    ordens.sort();
    EXPECT_EQ(ordens, (QStringList{QStringLiteral("1:200"), QStringLiteral("2:56")}));

    // Carrier and volumes.
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::tipoFrete), QStringLiteral("1"));
    // An empty volume number stays an empty string.
    EXPECT_EQ(nota->GetFieldAsString(TNota::caracNumero), QString());
    EXPECT_EQ(nota->GetFieldAsString(TNota::caracEspecie), QStringLiteral("CAIXA"));
    EXPECT_EQ(nota->GetFieldAsDecimal(TPedidoNota::pesobruto), Dec("13.75"));
    // The carrier is created as a party flagged TRANSPORTADORA, with its document stored without
    // punctuation.
    const qint64 transportadora = nota->GetFieldAsInteger(TNota::fk_transpNota);
    ASSERT_GT(transportadora, 0);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NOME || '|' || CPF || '|' || RG || '|' || TRANSPORTADORA FROM ALLCLIFOR "
                                    "WHERE PK_CLIFOR = %1").arg(transportadora)),
              QStringLiteral("TRANSPORTES RAPIDO LTDA|98765432000110|111222333|1"));

    // The instalments come from the file's "70" lines; they are sorted so their order does not
    // matter.
    TPedidoNotaCondPagto* parcelas = nota->GetCondPagtoCustom();
    QStringList valores;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        valores << parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor).Rescaled(2).ToString() + QLatin1Char('|') +
                       parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual).Rescaled(2).ToString() +
                       QLatin1Char('|') + parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date().toString(Qt::ISODate);
    valores.sort();
    EXPECT_EQ(valores, (QStringList{QStringLiteral("35.00|50.00|2026-04-10"), QStringLiteral("35.00|50.00|2026-05-10")}));
}

TEST_F(ImportarNotaSaidaTXTTest, SecondImportFindsThePartiesTheFirstCreated)
{
    const QString arquivo = QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt");
    auto primeira = NovaNota();
    ImportaNotaSaidaTXT(primeira.get(), arquivo);
    // The counts after the first import, which created the parties and the product.
    const QString depois = Cadastros();
    auto segunda = NovaNota();
    ImportaNotaSaidaTXT(segunda.get(), arquivo);
    // A second import of the same file creates nothing more and finds the same recipient and
    // carrier.
    EXPECT_EQ(Cadastros(), depois);
    EXPECT_EQ(segunda->GetFieldAsInteger(TPedidoNota::fk_clifor), primeira->GetFieldAsInteger(TPedidoNota::fk_clifor));
    EXPECT_EQ(segunda->GetFieldAsInteger(TNota::fk_transpNota), primeira->GetFieldAsInteger(TNota::fk_transpNota));
}

TEST_F(ImportarNotaSaidaTXTTest, WindowsFileIsReadAsWindows1252)
{
    // The good lines re-encoded as Windows-1252; the accented name must come out the same as from
    // the UTF-8 file.
    const QString arquivo = Grava(KxCp1252Encode(LinhasBoas().join(QStringLiteral("\r\n"))));
    auto nota = NovaNota();
    ImportaNotaSaidaTXT(nota.get(), arquivo);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = %1")
                         .arg(nota->GetFieldAsInteger(TPedidoNota::fk_clifor))),
              QStringLiteral("MERCADO SÃO JOÃO LTDA"));
}

// Lines of the good file (numbered from 1): 1 "10", 2 "30", 3 and 4 "40",
// 5 "50", 6 "60", 7 empty, 8 and 9 "70".
TEST_F(ImportarNotaSaidaTXTTest, BadFileIsRefusedNamingLineAndFieldAndChangesNothing)
{
    const QStringList boas = LinhasBoas();
    // Replaces one field of a good line; fields are indexed from 0, with the record type at 0, so
    // campo(3, 8, "") empties the quantity of the first "40" line.
    const auto campo = [&](int linha, int indice, const QString& valor) {
        QStringList campos = boas.at(linha - 1).split(QLatin1Char(';'));
        campos[indice] = valor;
        return campos.join(QLatin1Char(';'));
    };
    const struct {
        const char* Caso;
        int Linha;           // the line replaced (0: none)
        QString Conteudo;
        bool TrocaOrdem;     // the first "70" moved before the "60"
        QString Esperado;
    } casos[] = {
        {"empty quantity", 3, campo(3, 8, QString()), false, QStringLiteral("campo 8: quantidade \"\" não é um número.\r\nVerifique linha: 3")},
        {"zero quantity", 4, campo(4, 8, QStringLiteral("0")), false, QStringLiteral("campo 8: quantidade deve ser maior que zero.\r\nVerifique linha: 4")},
        {"bad date", 1, campo(1, 8, QStringLiteral("31/02/2026")), false, QStringLiteral("campo 8: data de emissão \"31/02/2026\" não é uma data válida.\r\nVerifique linha: 1")},
        {"bad due date", 9, campo(9, 3, QStringLiteral("10-05-2026")), false, QStringLiteral("campo 3: vencimento \"10-05-2026\" não é uma data válida.\r\nVerifique linha: 9")},
        {"bad number", 3, campo(3, 10, QStringLiteral("10,00")), false, QStringLiteral("campo 10: valor total \"10,00\" não é um número.\r\nVerifique linha: 3")},
        {"70 before 60", 0, QString(), true, QStringLiteral("campo 0: o registro \"70\" vem antes do registro \"60\".\r\nVerifique linha: 6")},
        {"unknown municipality", 2, campo(2, 8, QStringLiteral("ATLANTIDA")), false, QStringLiteral("campo 8: município \"ATLANTIDA/SP\" não encontrado.\r\nVerifique linha: 2")},
        {"short record", 6, QStringLiteral("60;0;0"), false, QStringLiteral("o registro \"60\" tem 3 campos, são esperados ao menos 6.\r\nVerifique linha: 6")},
    };
    // Counted once, before any case, so every case is held against the database as it was at the
    // start.
    const QString antes = Cadastros();
    for (const auto& caso : casos) {
        QStringList linhas = boas;
        if (caso.Linha > 0)
            linhas[caso.Linha - 1] = caso.Conteudo;
        if (caso.TrocaOrdem)
            linhas.move(7, 5);
        const QString arquivo = Grava(linhas.join(QStringLiteral("\r\n")).toUtf8());
        auto nota = NovaNota();
        // Cleared so the dialog count checked below belongs to this case alone.
        m_dialogo->Clear();
        // The text of the error the import raises: a fixed prefix, then the field, the reason and
        // the line.
        EXPECT_EQ(MensagemDe([&] { ImportaNotaSaidaTXT(nota.get(), arquivo); }),
                  QStringLiteral("-Ocorre um erro na importação.: ") + caso.Esperado)
            << caso.Caso;
        EXPECT_EQ(Cadastros(), antes) << caso.Caso;
        // No closing message after an error.
        EXPECT_EQ(m_dialogo->Count(), 0) << caso.Caso;
        EXPECT_EQ(nota->GetItems()->RecordCount(), 0) << caso.Caso;
        EXPECT_EQ(nota->GetMensagens()->RecordCount(), 0) << caso.Caso;
        EXPECT_EQ(nota->GetCondPagtoCustom()->RecordCount(), 0) << caso.Caso;
        EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_clifor), 0) << caso.Caso;
        EXPECT_TRUE(nota->GetFieldAsDateTime(TNota::dataEmissao).isNull() ||
                    !nota->GetFieldAsDateTime(TNota::dataEmissao).isValid())
            << caso.Caso;
    }
}

TEST_F(ImportarNotaSaidaTXTTest, NoteNotBeingInsertedOrWithoutOperationIsRefused)
{
    auto semOperacao = NovaNota();
    // Operation 0 counts as no operation, and the import refuses the note.
    semOperacao->SetFieldAsInteger(TPedidoNota::fk_operNota, 0);
    const QString arquivo = QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt");
    EXPECT_EQ(MensagemDe([&] { ImportaNotaSaidaTXT(semOperacao.get(), arquivo); }),
              QStringLiteral("Operação da Nota não definida"));
    // Loaded but never appended, so the note is not in insert mode.
    TNotaSaida parada;
    parada.LoadByPk(-1);
    EXPECT_EQ(MensagemDe([&] { ImportaNotaSaidaTXT(&parada, arquivo); }), QStringLiteral("Nota não está em MODO INCLUSAO"));
}

TEST_F(ImportarNotaSaidaTXTTest, FailureWhileFillingPutsTheNoteBackAndCreatesNothing)
{
    // Without the complement the items lack formula and physical operation.
    m_db.Execute({"DELETE FROM PEDIDONOTACOMPLEMENTO"});
    const QString antes = Cadastros();
    auto nota = NovaNota();
    const QString mensagem =
        MensagemDe([&] { ImportaNotaSaidaTXT(nota.get(), QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt")); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("-Ocorre um erro na importação.: "))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.endsWith(QStringLiteral("Verifique linha: 3"))) << mensagem.toStdString();
    EXPECT_EQ(Cadastros(), antes);
    EXPECT_EQ(m_dialogo->Count(), 0);
    EXPECT_EQ(nota->GetItems()->RecordCount(), 0);
    EXPECT_EQ(nota->GetMensagens()->RecordCount(), 0);
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_clifor), 0);
    // Fields set before the import stay as they were, such as condition 1, while the recipient and
    // date the file gave are dropped.
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_condPagto), 1);
    EXPECT_FALSE(nota->GetFieldAsDateTime(TNota::dataEmissao).isValid());
}

// A created product takes the installed automation; the automation's row for
// the recipient's state and the note's operation gives the item its formula,
// physical operation and the product's classification.
TEST_F(ImportarNotaSaidaTXTTest, AutomationOfACreatedProductGivesTheItemItsFormula)
{
    // Operation 14, macro M2 with automation 7, and an adjustment row of automation 7 for
    // operation 1 and state SP giving M2 for a company and M1 for a person; the recipient in the
    // file is of type J.
    m_db.Execute({
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (14, 'SAIDA', 1)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN, SAIDA, MACROATIVA, FK_OPERFISICA) "
        "VALUES ('M2', 'VENDA SP', 7, '1', '1', 14)",
        "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (7, 'PADRAO')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UFDESTINO, "
        "FK_MACROPJ, FK_MACROPF) VALUES (1, 7, 1, 'SP', 'M2', 'M1')",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
        "VALUES (2, 1, 'M2', 'M2')",
    });
    // The hook is swapped so a created product takes automation 7; the catch lets the restore
    // below run even if the import throws.
    const auto anterior = TImportarNotaSaidaTXTHandle::AutomacaoPadrao;
    TImportarNotaSaidaTXTHandle::AutomacaoPadrao = [] { return 7; };
    auto nota = NovaNota();
    try {
        ImportaNotaSaidaTXT(nota.get(), QStringLiteral(KOVA_INVOICING_TEST_DATA "/nota_importacao.txt"));
    } catch (const EKxError& erro) {
        ADD_FAILURE() << erro.Message().toStdString();
    }
    TImportarNotaSaidaTXTHandle::AutomacaoPadrao = anterior;
    // The created product is stored with automation 7.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_AUTOMACAOMACRO FROM FATPRODUTO WHERE PK_PRODUTO = 'PNOVO'")),
              QStringLiteral("7"));
    TItemPedidoNota* itens = nota->GetItems();
    QStringList linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto) + QLatin1Char('|') +
                      itens->GetFieldAsString(TItemPedidoNota::fk_macro) + QLatin1Char('|') +
                      QString::number(itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica)) + QLatin1Char('|') +
                      QString::number(itens->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal) ==
                                      Coluna(QStringLiteral("SELECT FK_CLASFISCAL FROM FATPRODUTO WHERE PK_PRODUTO = 'PNOVO'")).toInt());
    linhas.sort();
    // P1 has no automation: the complement's formula (M1) and physical operation (1).
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("P1|M1|1|0"), QStringLiteral("PNOVO|M2|14|1")}));
}

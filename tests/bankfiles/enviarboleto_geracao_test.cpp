// A slip run over real titles: each title numbered and committed before its
// slip file is written, so a title whose numbering fails leaves no file; the
// codes of the slips written pass an independent check.
#include "../finance/bancos_fixture.h"

#include "bankfiles.h"
#include "enviarboletohandle.h"
#include "envioboletoemail.h"

#include "consultawssettings.h"
#include "finlib.h"
#include "freeboleto.h"
#include "freeboletoimagem.h"
#include "freeboletolist.h"
#include "kxdataset.h"
#include "kxmessagesink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace enviarboleto_geracao_test {
namespace {

// Modulus 11 of the bar code without its fifth position, weights 2 to 9
// from the right; 0, 1 and 10 give 1.
int DigitoGeral(const QString& codigo)
{
    // The check digit at position four (the fifth) is left out before weighting, so a 44-digit
    // code gives 43 weighted digits.
    const QString sem = codigo.left(4) + codigo.mid(5);
    int soma = 0;
    int peso = 2;
    // Weights run 2, 3, …, 9 starting at the rightmost digit, then wrap back to 2 for the next
    // digit to the left.
    for (int i = sem.size() - 1; i >= 0; --i) {
        soma += sem.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // soma % 11 lies in 0..10, so digito lies in 1..11. A remainder of 0 gives 11, and a remainder
    // of 1 gives 10; both fall into the ">= 10" branch and yield 1.
    const int digito = 11 - soma % 11;
    return (digito == 0 || digito == 1 || digito >= 10) ? 1 : digito;
}

// Modulus 10 of a field of the typed line, weights 2, 1 from the right.
int DigitoCampo(const QString& campo)
{
    int soma = 0;
    int peso = 2;
    for (int i = campo.size() - 1; i >= 0; --i) {
        const int produto = campo.at(i).digitValue() * peso;
        // Products of two digits are folded into their digit sum, e.g. 7 * 2 = 14 adds 1 + 4 = 5,
        // never 14.
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    // The outer modulus maps a sum that is a multiple of ten to 0. For example, soma 30 gives (10
    // - 0) % 10 = 0, and soma 23 gives 7.
    return (10 - soma % 10) % 10;
}

// The fixture builds account 7 with its assignor data, a numbering profile whose sequence stands
// at 100, client 101 with one billing address, and three open titles keyed 1 to 3. All three
// titles are due inside the February window that every selection below uses.
class GeracaoBoletoTest : public bancos_fixture::BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        // One folder per test program: the shards of a run share the work folder and run at once.
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_run-")
                  + QString::number(QCoreApplication::applicationPid());
        // Leftovers are cleared first so the entryList checks see only the files this test writes.
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        // TMPDIR is saved, then pointed at the run folder. The slip files the handle writes are
        // expected under m_pasta/Emp1, and TearDown puts the old value back.
        m_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_pasta.toLocal8Bit());
        InstalaBankfiles();
        CriaBancoEAgencia();
        Conta(7, 1, QStringLiteral("C7"), QStringLiteral("12345"));
        // The profile sequence starts at 100. The first test expects the numbers 101 and 102, then
        // 102 left in the sequence after the third title fails.
        m_db.Execute({
            "UPDATE ALLCONTACORRENTE SET CODIGOCEDENTE = '00012345', CONVENIO = '7654', DIGITO = '6' "
            "WHERE PK_CONTACORRENTE = 7",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (101, 'ZULU COMERCIO', '12345678000195', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1001, 101, 1, '1', '1', 'RUA A')",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, NOSSONUMERO_SEQUENCIA) "
            "VALUES (1, 1, 'BB', 1, 100)",
        });
        // Document numbers come out as D01, D02 and D03. The value 1000 matches TKxDecimal(100000,
        // 2) read back from the bar code, and the due date 2025-02-23 is the one substituted into
        // the instructions.
        for (int chave = 1; chave <= 3; ++chave)
            kxsql::Exec(Db(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_CLIFOR, FK_EMPRESAS, FK_SITUACAO, NUMDOCTO, "
                                       "DTEMISSAO, DTVENCIMENTO, FK_CONTACORRENTE, VALORPARCELA) "
                                       "VALUES (:K, 101, 1, 1, :D, '2025-02-01', '2025-02-23', 7, 1000)"),
                        {{"K", chave}, {"D", QStringLiteral("D0%1").arg(chave)}});
    }

    void TearDown() override
    {
        // The installed sender is dropped so a recording sender from one test cannot receive mail
        // from the next.
        TEnvioBoletoEmail::Instala(nullptr);
        // An empty saved value is treated as "was not set" and is unset rather than restored as
        // empty.
        if (m_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmp);
    }

    // Only the first column of each row is used, trimmed, and the rows are joined by single
    // spaces, e.g. "101 102 -".
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(Db(), sql))
            linhas << kxsql::Text(linha.value(0)).trimmed();
        return linhas.join(QLatin1Char(' '));
    }

    QString m_pasta;
    QByteArray m_tmp;
};

TEST_F(GeracaoBoletoTest, SlipFilesFollowTheirCommittedNumbersAndTheirCodesCheck)
{
    // The trigger rejects only an update that gives title 3 a bank number. Titles 1 and 2 can
    // therefore be numbered and committed before the run fails on the third.
    m_db.Execute({"CREATE TRIGGER T_FALHA_CREC FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 3 AND NEW.NUMBANCARIO IS NOT NULL) THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    TEnviarBoletoHandle handle;
    // With mail off, the log gets the single "option disabled" line checked below instead of a
    // line per title.
    handle.EnviarPorEmail = false;
    // The mora percentage feeds the second instruction line expected on each slip.
    handle.PercentualMora = 3;
    // The fourth argument is an extra filter condition, left empty here; the last test passes a
    // contract-type condition in its place.
    handle.SelecionaTitulos(QStringLiteral("V"), 7, false, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
    ASSERT_EQ(handle.Titulos()->RecordCount(), 3);
    for (qint64 chave : {1, 2, 3})
        handle.MarcaTitulo(chave, true);
    TEnviarBoletoHandle::TParametros parametros;
    // Numbers are drawn from profile 1's sequence, so titles 1 and 2 take 101 and 102.
    parametros.Regra = TEnviarBoletoHandle::RegraSequencialPerfil;
    parametros.Perfil = 1;
    parametros.DataProcessamento = QDate(2025, 2, 1);
    // The %vencimento% placeholder is replaced by the title's due date, giving "23/02/2025" on
    // each slip.
    parametros.Instrucoes = {QStringLiteral("Não receber após %vencimento%")};
    QStringList log;
    // The run must end with an error. The checks that follow show what it left behind.
    const QString erro = bancos_fixture::MensagemDe([&] { handle.GeraBoletos(parametros, log); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao tentar gerar boleto. -"))) << erro.toStdString();

    // The two committed titles have their numbers and files; the failed one neither.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(NUMBANCARIO, '-') FROM FINCREC ORDER BY PK_CREC")),
              QStringLiteral("101 102 -"));
    // The sequence stays at 102, so the number drawn for the failed title 3 was not kept.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF")), QStringLiteral("102"));
    // Named by the document's digits unless the setting says "0" (then by the title key).
    const QString emp = QDir(m_pasta).filePath(QStringLiteral("Emp1"));
    // Arquivos lists the written files in the order the titles were generated: D01 gives 01.jpg
    // and D02 gives 02.jpg.
    EXPECT_EQ(handle.Arquivos(), (QStringList{QDir(emp).filePath(QStringLiteral("01.jpg")),
                                              QDir(emp).filePath(QStringLiteral("02.jpg"))}));
    // No file exists for title 3 on disk, not just in the handle's list.
    EXPECT_EQ(QDir(emp).entryList(QDir::Files), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("02.jpg")}));

    // Only the two committed titles reached the image.
    ASSERT_EQ(handle.Imagem().Boletos().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TFreeBoleto* boleto = handle.Imagem().Boletos().Items(i);
        EXPECT_EQ(boleto->Instrucoes, (QStringList{QString::fromUtf8("Não receber após 23/02/2025"),
                                                   QString::fromUtf8("Após o vencimento mora diária de: 1,00")}));
        const QString codigo = boleto->DadosGerados().CodigoBarras;
        ASSERT_EQ(codigo.size(), 44);
        const TCodBarrasInfo lido = finlib::LeCodigoBarras(codigo);
        EXPECT_EQ(lido.Banco, 1);
        EXPECT_EQ(lido.FatorVencimento, 1001);  // 23/02/2025, the factor's second day after its restart
        EXPECT_EQ(lido.Valor, TKxDecimal(100000, 2));
        // Position four of the bar code must equal the check digit recomputed from the other 43
        // digits.
        EXPECT_EQ(codigo.at(4).digitValue(), DigitoGeral(codigo));
        QString linha = boleto->DadosGerados().LinhaDigitavel;
        // The typed line is printed with dots and spaces. Once these are stripped, 47 digits must
        // remain.
        linha.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
        ASSERT_EQ(linha.size(), 47);
        // The first three fields each end in their own check digit: digits 0–8 check at 9, digits
        // 10–19 check at 20, and digits 21–30 check at 31.
        EXPECT_EQ(linha.at(9).digitValue(), DigitoCampo(linha.left(9)));
        EXPECT_EQ(linha.at(20).digitValue(), DigitoCampo(linha.mid(10, 10)));
        EXPECT_EQ(linha.at(31).digitValue(), DigitoCampo(linha.mid(21, 10)));
        // The typed line must carry the same due factor as the bar code it was built from.
        const TCodBarrasInfo daLinha = finlib::LeLinhaDigitavel(linha);
        EXPECT_EQ(daLinha.FatorVencimento, 1001);
    }

    EXPECT_EQ(log, QStringList{QString::fromUtf8(
                       "Não houve envio de boleto(s) por e-mail. Esta opção foi desativada pelo usuário !")});
    // ApagaArquivos removes the files it listed, leaving the company folder empty.
    handle.ApagaArquivos();
    EXPECT_TRUE(QDir(emp).entryList(QDir::Files).isEmpty());
}

// What the sender is handed; it refuses the second mail when asked to.
class TEnvioGravado final : public TEnvioBoletoEmail {
public:
    // FalhaNo is 1-based. The send whose number equals it throws before being recorded, and 0
    // never fails. With FalhaNo 2, the first mail is kept and the second is refused.
    void Envia(const TMensagemBoleto& mensagem) override
    {
        if (FalhaNo == int(Enviadas.size()) + 1)
            throw EKxError(QStringLiteral("servidor recusou"));
        Enviadas << mensagem;
    }
    QVector<TMensagemBoleto> Enviadas;
    int FalhaNo = 0;
};

TEST_F(GeracaoBoletoTest, MailGoesWithItsSlipAndItsLogLine)
{
    m_db.Execute({"UPDATE ALLCLIFOR SET EMAIL = 'financeiro@zulu.com.br' WHERE PK_CLIFOR = 101",
                  "UPDATE ALLCONTACORRENTE SET ASSUNTOMAIL = 'Seu boleto', CORPOMAIL = '<p>Segue.</p>' "
                  "WHERE PK_CONTACORRENTE = 7"});
    // Instala makes this recorder the sender the handle uses. TearDown uninstalls it.
    auto envio = std::make_shared<TEnvioGravado>();
    TEnvioBoletoEmail::Instala(envio);
    TEnviarBoletoHandle handle;
    // ReceberCopia is expected to surface as CopiaUsuario on the message.
    handle.ReceberCopia = true;
    handle.SelecionaTitulos(QStringLiteral("V"), 7, false, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
    handle.MarcaTitulo(1, true);
    TEnviarBoletoHandle::TParametros parametros;
    // Regra is left at its default here, so no profile sequence is involved.
    parametros.DataProcessamento = QDate(2025, 2, 1);
    QStringList log;
    handle.GeraBoletos(parametros, log);
    ASSERT_EQ(envio->Enviadas.size(), 1);
    const TMensagemBoleto& mensagem = envio->Enviadas.first();
    EXPECT_EQ(mensagem.Destinatario, QStringLiteral("financeiro@zulu.com.br"));
    EXPECT_EQ(mensagem.Assunto, QStringLiteral("Seu boleto"));
    EXPECT_EQ(mensagem.CorpoHtml, QStringLiteral("<p>Segue.</p>"));
    // The attachments are exactly the slip files the handle wrote for this run.
    EXPECT_EQ(mensagem.Anexos, handle.Arquivos());
    EXPECT_TRUE(mensagem.CopiaUsuario);
    EXPECT_EQ(log, QStringList{QString::fromUtf8("Título D01 - Boleto enviado")});
}

TEST_F(GeracaoBoletoTest, NoBillingAddressOrEmailSendsNothingAndSaysWhy)
{
    auto envio = std::make_shared<TEnvioGravado>();
    TEnvioBoletoEmail::Instala(envio);
    // Each case blanks one of the two things a mail needs and gives the log line it must produce.
    const struct {
        const char* Email;
        const char* Endereco;
        const char* Linha;
    } casos[] = {
        {"NULL", "'RUA A'", "Título D01 - Boleto não enviado - Motivo: cliente com e-mail em branco"},
        {"'a@b.com'", "NULL", "Título D01 - Boleto não enviado - Motivo: cliente sem endereço de cobrança ou padrão"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Linha);
        // The values are spliced in as SQL text, so NULL goes in unquoted and the addresses carry
        // their own quotes.
        m_db.Execute({QStringLiteral("UPDATE ALLCLIFOR SET EMAIL = %1 WHERE PK_CLIFOR = 101").arg(QLatin1String(caso.Email)),
                      QStringLiteral("UPDATE ALLENDCLIFOR SET ENDERECO = %1 WHERE PK_ENDCLIFOR = 1001")
                          .arg(QLatin1String(caso.Endereco))});
        TEnviarBoletoHandle handle;
        handle.SelecionaTitulos(QStringLiteral("V"), 7, true, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
        handle.MarcaTitulo(1, true);
        TEnviarBoletoHandle::TParametros parametros;
        QStringList log;
        handle.GeraBoletos(parametros, log);
        EXPECT_EQ(log, QStringList{QString::fromUtf8(caso.Linha)});
        // A title that cannot be mailed still gets its slip file written.
        EXPECT_EQ(handle.Arquivos().size(), 1);
    }
    // Neither case reaches the sender.
    EXPECT_TRUE(envio->Enviadas.isEmpty());
}

// The slip was mailed before its title committed; now the number commits
// first, and a mail refused afterwards stops the run with the number kept.
TEST_F(GeracaoBoletoTest, RefusedMailStopsTheRunAndKeepsTheCommittedNumber)
{
    m_db.Execute({"UPDATE ALLCLIFOR SET EMAIL = 'financeiro@zulu.com.br' WHERE PK_CLIFOR = 101"});
    auto envio = std::make_shared<TEnvioGravado>();
    // The second title's mail is refused, after that title's number has already been committed.
    envio->FalhaNo = 2;
    TEnvioBoletoEmail::Instala(envio);
    TEnviarBoletoHandle handle;
    handle.SelecionaTitulos(QStringLiteral("V"), 7, false, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
    for (qint64 chave : {1, 2, 3})
        handle.MarcaTitulo(chave, true);
    TEnviarBoletoHandle::TParametros parametros;
    parametros.Regra = TEnviarBoletoHandle::RegraSequencialPerfil;
    parametros.Perfil = 1;
    QStringList log;
    // The error text is the fixed prefix followed directly by the sender's message, with no space
    // after the dash.
    EXPECT_EQ(bancos_fixture::MensagemDe([&] { handle.GeraBoletos(parametros, log); }),
              QStringLiteral("Erro ao tentar gerar boleto. -servidor recusou"));
    EXPECT_EQ(envio->Enviadas.size(), 1);
    // Title 2 keeps 102 although its mail was refused, and title 3 is never reached.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(NUMBANCARIO, '-') FROM FINCREC ORDER BY PK_CREC")),
              QStringLiteral("101 102 -"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF")), QStringLiteral("102"));
}

TEST_F(GeracaoBoletoTest, ExistingBankNumbersAreWarnedAndTheKeyDecides)
{
    TEnviarBoletoHandle handle;
    // A fresh selection is made before any title has a bank number.
    handle.SelecionaTitulos(QStringLiteral("V"), 0, true, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
    int pedidas = 0;
    // Each call builds a key that counts how often it is asked and answers with aceita.
    const auto chave = [&pedidas](bool aceita) {
        return [&pedidas, aceita] {
            ++pedidas;
            return aceita;
        };
    };
    {
        TKxScriptedMessageSink caixas;
        EXPECT_TRUE(handle.VerificaNossoNumero(true, chave(false)));  // nothing numbered yet: no question
        EXPECT_EQ(caixas.Count(), 0);
    }
    // Giving title 2 a bank number is what makes the warning appear.
    m_db.Execute({"UPDATE FINCREC SET NUMBANCARIO = '55' WHERE PK_CREC = 2"});
    // The selection is read again so the handle sees the new number.
    handle.SelecionaTitulos(QStringLiteral("V"), 0, true, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
    const struct {
        bool ComChave;
        bool Aceita;
        bool Mostra;
    } casos[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const auto& caso : casos) {
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(handle.VerificaNossoNumero(caso.ComChave, chave(caso.Aceita)), caso.Mostra);
        // In every case the warning box is shown exactly once, whatever the key answers.
        EXPECT_EQ(caixas.Count(), 1);
        EXPECT_TRUE(caixas.Texts().value(0).startsWith(QString::fromUtf8("ATENÇÃO, Existem titulos")));
    }
    EXPECT_EQ(pedidas, 2);
}

// A title of a note: its mail adds the note's text, the NFS-e page when the
// company sends it (the São Paulo page only when its address is set) and the
// note's document.
TEST_F(GeracaoBoletoTest, MailOfANotesTitleCarriesTheNoteTextItsLinkAndItsDocument)
{
    m_db.Execute({
        "UPDATE ALLCLIFOR SET EMAIL = 'financeiro@zulu.com.br' WHERE PK_CLIFOR = 101",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (900, 1, '000123')",
        "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE, CODVERIFICACAO) "
        "VALUES (1, 900, '77', 'AB CD')",
        "UPDATE FINCREC SET FK_ORIGEMDOC = 215, FK_ORIGEMDOCID = 900 WHERE PK_CREC = 1",
        "UPDATE ALLEMPRESAS SET CCM = '3456' WHERE PK_EMPRESAS = 1",
        "UPDATE FATPREFERENCIA SET ENVIARLINKCOMBOLETO = '1', ENVIARRPSCOMBOLETO = '1', LAYOUTRPS = 'C:\\Rel\\RPS.sr' "
        "WHERE PK_PREFERENCIA = (SELECT FK_PREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)",
    });
    // The destructor puts both hooks back to null even when an ASSERT leaves the test early.
    struct TRestaura {
        ~TRestaura()
        {
            TConsultaWsSettings::Source = nullptr;
            TEnviarBoletoHandle::ExportaRps = nullptr;
        }
    } restaura;
    QStringList exportados;
    // The hook records the layout, the note key and the file name, and creates the file so it can
    // be attached.
    TEnviarBoletoHandle::ExportaRps = [&exportados](const QString& layout, qint64 nota, const QString& arquivo) {
        exportados << layout + QStringLiteral(" %1 ").arg(nota) + QFileInfo(arquivo).fileName();
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const struct {
        const char* SaoPaulo;
        const char* Link;
    } casos[] = {
        {"https://nfse.exemplo", "https://nfse.exemplo/contribuinte/notaprint.aspx?ccm=3456&amp;nf=77&amp;cod=AB%20CD"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.SaoPaulo);
        const QString endereco = QString::fromLatin1(caso.SaoPaulo);
        // Only the São Paulo key gets an answer. An empty address is the second case, where the
        // link is expected empty.
        TConsultaWsSettings::Source = [endereco](const QString& chave) {
            return chave == TConsultaWsSettings::ChaveNFSeSaoPaulo ? endereco : QString();
        };
        // Numbers are cleared so title 1 is generated afresh in each case.
        m_db.Execute({"UPDATE FINCREC SET NUMBANCARIO = NULL"});
        auto envio = std::make_shared<TEnvioGravado>();
        TEnvioBoletoEmail::Instala(envio);
        exportados.clear();
        TEnviarBoletoHandle handle;
        handle.SelecionaTitulos(QStringLiteral("V"), 7, false, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
        handle.MarcaTitulo(1, true);
        QStringList log;
        handle.GeraBoletos(TEnviarBoletoHandle::TParametros(), log);
        ASSERT_EQ(envio->Enviadas.size(), 1);
        const TMensagemBoleto& mensagem = envio->Enviadas.first();
        EXPECT_TRUE(mensagem.CorpoHtml.contains(QStringLiteral("Esta mensagem refere-se ao documento No. 000123<br>")))
            << mensagem.CorpoHtml.toStdString();
        EXPECT_TRUE(mensagem.CorpoHtml.contains(QString::fromUtf8("Número NFSe: 77")));
        EXPECT_TRUE(mensagem.CorpoHtml.contains(QString::fromUtf8("Para visualizá-la acesse o link a seguir: <br>")
                                                + QString::fromLatin1(caso.Link) + QStringLiteral("<br>")));
        EXPECT_TRUE(mensagem.CorpoHtml.contains(QStringLiteral("Cordialmente,<br>Departamento Financeiro")));
        // The layout comes from the preference row, and the document is exported for note 900
        // under a name built from the note number.
        EXPECT_EQ(exportados, QStringList{QStringLiteral("C:\\Rel\\RPS.sr 900 Doc_000123.pdf")});
        // The second attachment is the exported note document after the slip.
        ASSERT_EQ(mensagem.Anexos.size(), 2);
        EXPECT_EQ(QFileInfo(mensagem.Anexos.at(1)).fileName(), QStringLiteral("Doc_000123.pdf"));
        // With a document attached, the subject gets the "Boleto e Documento - " prefix instead of
        // the account's subject.
        EXPECT_TRUE(mensagem.Assunto.startsWith(QStringLiteral("Boleto e Documento - ")));
    }
}

// The contract-type filter keeps the titles of notes that billed items of a
// contract of that type, and nothing else.
TEST_F(GeracaoBoletoTest, ContractTypeFilterKeepsTheTitlesOfThatTypesContracts)
{
    // The contracts register brings the type column with its screen.
    GaranteTabela(QStringLiteral("CONTRATO"), {QStringLiteral("FK_CONTRATOTIPO INTEGER")});
    // The chain runs from title to note (origin 215) to note item, link, contract item, contract
    // and type. Title 3 points at note 900 with origin 1, so it must not match.
    m_db.Execute({
        "INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (1, 'SUPORTE')",
        "INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (2, 'LOCACAO')",
        "INSERT INTO CONTRATO (PK_CONTRATO, FK_CONTRATOTIPO) VALUES (10, 1)",
        "INSERT INTO CONTRATO (PK_CONTRATO, FK_CONTRATOTIPO) VALUES (20, 2)",
        "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO) VALUES (11, 10)",
        "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO) VALUES (21, 20)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (900, 1, '000900')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (901, 1, '000901')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (9001, 900)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (9011, 901)",
        "INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) VALUES (1, 9001, 11)",
        "INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) VALUES (2, 9011, 21)",
        // Title 1 from the type-1 note; title 2 from the type-2 note; title 3 by hand,
        // with the type-1 note's key as origin of another kind.
        "UPDATE FINCREC SET FK_ORIGEMDOC = 215, FK_ORIGEMDOCID = 900 WHERE PK_CREC = 1",
        "UPDATE FINCREC SET FK_ORIGEMDOC = 215, FK_ORIGEMDOCID = 901 WHERE PK_CREC = 2",
        "UPDATE FINCREC SET FK_ORIGEMDOC = 1, FK_ORIGEMDOCID = 900 WHERE PK_CREC = 3",
    });
    const struct {
        qint64 Tipo;
        QVector<qint64> Titulos;
    } casos[] = {{1, {1}}, {2, {2}}, {3, {}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        TEnviarBoletoHandle handle;
        // CondicaoTipoContrato supplies the condition passed in the fourth argument slot.
        handle.SelecionaTitulos(QStringLiteral("V"), 7, true, TEnviarBoletoHandle::CondicaoTipoContrato(caso.Tipo),
                                QDate(2025, 2, 1), QDate(2025, 2, 28));
        QVector<qint64> titulos;
        // The keys are read in dataset order and compared as an ordered list.
        for (handle.Titulos()->First(); !handle.Titulos()->Eof(); handle.Titulos()->Next())
            titulos << handle.Titulos()->FieldByName(QStringLiteral("pk_cRec"))->AsLargeInt();
        EXPECT_EQ(titulos, caso.Titulos);
    }
}

} // namespace
} // namespace enviarboleto_geracao_test

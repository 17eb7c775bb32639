// Shipping manifests: the notes a manifest may take, a note kept to one
// manifest also when two workstations save at once, the departures of a
// period, and the layout print given up in its dialog.
#include "lancamentos_fixture.h"

#include "kxexception.h"
#include "romaneio.h"
#include "romaneiodao.h"
#include "romaneiohandle.h"
#include "romaneiopedidonota.h"
#include "selecionaimpressaonota.h"

#include <algorithm>

class RomaneioTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (300, 'TRANSP A', '1')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (301, 'TRANSP B', '1')"});
        InsereNota(12, true, {{QStringLiteral("FK_TRANSP"), 300}}, 2);
        InsereNota(13, true, {{QStringLiteral("FK_TRANSP"), 300}}, 2);
        InsereNota(14, true, {{QStringLiteral("FK_TRANSP"), 301}}, 2);  // another carrier
        InsereNota(15, true, {{QStringLiteral("FK_TRANSP"), 300}}, 1);  // not issued
        InsereNota(16, true, {{QStringLiteral("FK_TRANSP"), 300}}, 2);  // in manifest 900
        m_db.Execute({"INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, DATA_SAIDA) VALUES (900, 300, '2026-03-01')",
                      "INSERT INTO ROMANEIOPEDIDONOTA (PK_ROMANEIOPEDIDONOTA, FK_ROMANEIO, FK_PEDIDONOTA) "
                      "VALUES (900, 900, 16)"});
    }

    QList<qint64> Chaves(const QString& sql, const QString& coluna)
    {
        QList<qint64> chaves;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT \"%1\" FROM (%2)").arg(coluna, sql), {}))
            chaves << linha[0].toLongLong();
        std::sort(chaves.begin(), chaves.end());
        return chaves;
    }

    QList<qint64> NotasAceitas(qint64 transportadora, qint64 romaneio)
    {
        return Chaves(QStringLiteral("SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE ") +
                          TRomaneioDAO::CondicaoNotaAceita(transportadora, romaneio),
                      QStringLiteral("PK_PEDIDONOTA"));
    }

    // A new manifest of carrier 300 with the notes, saved through the default connection.
    static void NovoRomaneio(TRomaneio& romaneio, const QList<qint64>& notas)
    {
        romaneio.LoadByPk(-1);
        romaneio.Append();
        romaneio.SetFieldAsInteger(TRomaneio::fk_transp, 300);
        romaneio.SetFieldAsDateTime(TRomaneio::data_saida, QDateTime(QDate(2026, 3, 12), QTime()));
        romaneio.SetFieldAsString(TRomaneio::hora_saida, QStringLiteral("08:30"));
        for (const qint64 nota : notas) {
            romaneio.GetItens()->Append();
            romaneio.GetItens()->SetFieldAsInteger(TRomaneioPedidoNota::fk_pedidonota, nota);
            romaneio.GetItens()->Post();
        }
    }

    static void Grava(TRomaneio& romaneio)
    {
        TKxTransacao transacao;
        if (romaneio.IsEditing())
            romaneio.Post();
        romaneio.ApplyUpdates(0);
        transacao.Commit();
    }
};

TEST_F(RomaneioTest, OnlyIssuedNotesOfTheCarrierInNoManifestAreOfferedOrAccepted)
{
    const QString codigo = QString::fromUtf8("Código");
    EXPECT_EQ(Chaves(TRomaneioDAO::SqlNotasDisponiveis(300), codigo), (QList<qint64>{12, 13}));
    EXPECT_EQ(Chaves(TRomaneioDAO::SqlNotasDisponiveis(301), codigo), (QList<qint64>{14}));
    // The code field accepts what the search offers; a manifest keeps its own notes.
    EXPECT_EQ(NotasAceitas(300, 0), (QList<qint64>{12, 13}));
    EXPECT_EQ(NotasAceitas(300, 900), (QList<qint64>{12, 13, 16}));
    EXPECT_EQ(NotasAceitas(301, 900), (QList<qint64>{14}));
}

TEST_F(RomaneioTest, AnOrdinaryManifestIsStoredAsNoCollectionAndListedInTheManifestSearch)
{
    TRomaneio romaneio;
    NovoRomaneio(romaneio, {12});
    Grava(romaneio);
    const qint64 chave = romaneio.PKValue().toLongLong();
    EXPECT_GT(chave, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COLETA FROM ROMANEIO WHERE PK_ROMANEIO = %1").arg(chave)), 0);
    EXPECT_TRUE(Chaves(TRomaneioDAO::SqlPesquisaRomaneios(), QStringLiteral("codigo")).contains(chave));
    EXPECT_FALSE(Chaves(TRomaneioDAO::SqlPesquisaColetas(), QString::fromUtf8("Código")).contains(chave));
    EXPECT_EQ(Chaves(TRomaneioDAO::SqlNotasDisponiveis(300), QString::fromUtf8("Código")), (QList<qint64>{13}));
}

// Both workstations were offered note 13; the one saving second is refused
// plainly and nothing of its manifest is kept.
TEST_F(RomaneioTest, SecondConnectionSavingANoteAlreadyInAManifestIsRefusedPlainly)
{
    TKxConnection* principal = TKxConnection::GetDefault();
    TKxConnection outra;
    outra.SetDataBase(m_db.Path());
    outra.SetUserName(principal->UserName());
    outra.SetPassword(principal->Password());
    outra.Open();

    TRomaneio primeiro;
    NovoRomaneio(primeiro, {13});
    TKxConnection::SetDefault(&outra);
    TRomaneio segundo;
    NovoRomaneio(segundo, {12, 13});
    TKxConnection::SetDefault(principal);
    Grava(primeiro);

    TKxConnection::SetDefault(&outra);
    std::exception_ptr erro;
    try {
        Grava(segundo);
    } catch (...) {
        erro = std::current_exception();
    }
    TKxConnection::SetDefault(principal);
    ASSERT_TRUE(erro);
    try {
        TRomaneioHandle::RelancaErroGravacao(erro);
        FAIL() << "the save went through";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TRomaneioHandle::MsgNotaEmOutroRomaneio);
    }
    outra.Close();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ROMANEIOPEDIDONOTA WHERE FK_PEDIDONOTA IN (12, 13)")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ROMANEIO")), 2);
}

TEST_F(RomaneioTest, OtherSaveErrorsPassUnchanged)
{
    try {
        TRomaneioHandle::RelancaErroGravacao(std::make_exception_ptr(EKxError(QStringLiteral("-Outro erro"))));
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Outro erro"));
    }
}

TEST_F(RomaneioTest, ManifestsOfAPeriodIncludeBothEnds)
{
    m_db.Execute({"INSERT INTO ROMANEIO (PK_ROMANEIO, DATA_SAIDA) VALUES (901, '2026-03-10')",
                  "INSERT INTO ROMANEIO (PK_ROMANEIO, DATA_SAIDA) VALUES (902, '2026-03-20')",
                  "INSERT INTO ROMANEIO (PK_ROMANEIO, DATA_SAIDA) VALUES (903, '2026-03-21')"});
    EXPECT_EQ(Chaves(TRomaneioDAO::SqlRomaneiosPeriodo(QDate(2026, 3, 10), QDate(2026, 3, 20)),
                     QStringLiteral("PK_ROMANEIO")),
              (QList<qint64>{901, 902}));
}

TEST_F(RomaneioTest, LayoutPrintCancelledInTheDialogPrintsNothing)
{
    TSelecaoImpressaoNota pedido;
    int vezes = 0;
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& selecao) {
        pedido = selecao;
        ++vezes;
        return false;
    });
    EXPECT_NO_THROW(TRomaneioHandle::ImprimeMinutaDespacho(900));
    SetSelecionaImpressaoNotaHook({});
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(pedido.GroupName, QStringLiteral("MINUTA DESPACHO"));
    EXPECT_EQ(pedido.IssueDate, GetDefaultConnection()->DATE());
    EXPECT_EQ(pedido.Nota, nullptr);
}

// The sending lock between workstations: taken atomically, taken over when
// abandoned, released only by its holder.
#include "semaforonfe.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QVariant>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Builds the identity that a lock holder writes: the cooperator key, the workstation name read as
// Latin-1, and the process id.
TSemaforoNfeDono Dono(qint64 cooperador, const char* estacao, qint64 processo)
{
    TSemaforoNfeDono dono;
    dono.Cooperador = cooperador;
    dono.Estacao = QString::fromLatin1(estacao);
    dono.Processo = processo;
    return dono;
}

// Each test gets its own database. The constructor seeds cooperators 901 and 902, whose names then
// appear in the lock's refusal messages and in its takeover question.
class SemaforoNfeTest : public ::testing::Test {
protected:
    SemaforoNfeTest()
    {
        m_banco.Execute({"Insert Into WfCooperador (Pk_Cooperador, Login, Nome) Values (901, 'ANA9', 'ANA LIMA')",
                         "Insert Into WfCooperador (Pk_Cooperador, Login, Nome) Values (902, 'RUI9', 'RUI COSTA')"});
    }

    // Counts the rows of SemaforoNFe through the fixture's own connection, not through either
    // lock's connection. The tests expect the result to be 0 or 1.
    int Linhas()
    {
        int linhas = 0;
        m_banco.Connection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(m_banco.Connection()->Database(), t);
                consulta.Prepare("Select Count(*) From SemaforoNFe");
                consulta.Execute();
                consulta.Fetch();
                linhas = consulta.Value(0).toInt();
            },
            true);
        return linhas;
    }
    // Moves the heartbeat of every lock row back by the given number of minutes, so a lock looks
    // abandoned without the test having to wait. With 11 the row reads as 11 minutes old; with 0
    // it reads as the current time.
    void Envelhece(int minutos)
    {
        m_banco.Execute({QStringLiteral("Update SemaforoNFe Set Batimento = DateAdd(%1 Minute To Current_Timestamp)")
                             .arg(-minutos)});
    }

    TKxTestDatabase m_banco;
};

TEST_F(SemaforoNfeTest, DuasEstacoesAoMesmoTempoSoUmaToma)
{
    // Five rounds make it less likely that a race won by chance goes unnoticed.
    for (int rodada = 0; rodada < 5; ++rodada) {
        // Each side opens its own new connection, so the two takes run in separate transactions,
        // as they would on two workstations.
        TSemaforoNfe a(m_banco.NewConnection(), Dono(901, "ESTACAO-A", 100));
        TSemaforoNfe b(m_banco.NewConnection(), Dono(902, "ESTACAO-B", 200));
        std::atomic<int> prontos{0};
        TSemaforoNfe::TResultado ra = TSemaforoNfe::Recusado;
        TSemaforoNfe::TResultado rb = TSemaforoNfe::Recusado;
        // Each thread marks itself ready and spins until both are, so the two Toma calls start as
        // close together as possible. Passing nullptr means no question is asked.
        auto toma = [&](TSemaforoNfe& s, TSemaforoNfe::TResultado& r) {
            ++prontos;
            while (prontos < 2) {
            }
            r = s.Toma(nullptr);
        };
        std::thread ta(toma, std::ref(a), std::ref(ra));
        std::thread tb(toma, std::ref(b), std::ref(rb));
        ta.join();
        tb.join();
        // Exactly one side must take the lock; a sum of 0 or 2 fails the round.
        ASSERT_EQ((ra == TSemaforoNfe::Tomado) + (rb == TSemaforoNfe::Tomado), 1) << "rodada " << rodada;
        // The loser's message must name the winner's cooperator, so the loser is picked from
        // whichever side won.
        const TSemaforoNfe& perdedor = ra == TSemaforoNfe::Tomado ? b : a;
        EXPECT_TRUE(perdedor.Mensagem().startsWith("ATENÇÃO, O envio de NF-e já está em uso pelo usuario "));
        EXPECT_TRUE(perdedor.Mensagem().contains(ra == TSemaforoNfe::Tomado ? "ANA LIMA" : "RUI COSTA"));
        EXPECT_EQ(Linhas(), 1);
        // Both sides release. The loser's Libera must not remove the winner's row, and after the
        // winner's release the table is empty.
        a.Libera();
        b.Libera();
        EXPECT_EQ(Linhas(), 0);
    }
}

// Each case sets how long the holder has been silent, who asks for the lock, the configured
// minutes, and the workstation and process the holder ran on.
TEST_F(SemaforoNfeTest, TravaAbandonadaETomadaConformeODonoEAResposta)
{
    struct TCaso {
        const char* nome;
        qint64 cooperadorNovo;
        const char* estacaoDono;
        qint64 processoDono;
        int minutosSemSinal;
        int configuracao;  // MinutosSemaforoNFe; 0 = empty
        bool resposta;
        bool tomado;
        bool perguntou;
    };
    // The test's own process id is certainly alive, so a holder on this workstation with this pid
    // counts as still running.
    const qint64 vivo = QCoreApplication::applicationPid();
    // With 2 minutes of silence the lock is live for another user. At 11 minutes it counts as
    // abandoned under the default, unless the setting raises the limit to 30. The same cooperator
    // retakes it without a question. On the same workstation, ESTACAO-B, a dead process frees the
    // lock even with 0 minutes of silence, while a live one keeps it.
    const TCaso casos[] = {
        {"recente, outro usuario", 902, "ESTACAO-A", 100, 2, 0, true, false, false},
        {"velho, o proprio usuario retoma sem pergunta", 901, "ESTACAO-A", 100, 11, 0, false, true, false},
        {"velho, outro usuario aceita", 902, "ESTACAO-A", 100, 11, 0, true, true, true},
        {"velho, outro usuario recusa", 902, "ESTACAO-A", 100, 11, 0, false, false, true},
        {"velho para o padrao, mas dentro da configuracao", 902, "ESTACAO-A", 100, 11, 30, true, false, false},
        {"nesta estacao, processo encerrado", 901, "ESTACAO-B", 0x7ffffff0, 0, 0, false, true, false},
        {"nesta estacao, processo vivo", 901, "ESTACAO-B", vivo, 0, 0, true, false, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from an empty lock table and sets its own configuration. Setting Null
        // clears any value left by an earlier case.
        m_banco.Execute({"Delete From SemaforoNFe",
                         caso.configuracao ? QStringLiteral("Update ConfigGeral Set MinutosSemaforoNFe = %1")
                                                 .arg(caso.configuracao)
                                           : QStringLiteral("Update ConfigGeral Set MinutosSemaforoNFe = Null")});
        // The first holder takes the free lock, with no question, before its heartbeat is aged.
        TSemaforoNfe dono(m_banco.NewConnection(), Dono(901, caso.estacaoDono, caso.processoDono));
        ASSERT_EQ(dono.Toma(nullptr), TSemaforoNfe::Tomado);
        Envelhece(caso.minutosSemSinal);

        bool perguntou = false;
        QString nomePerguntado;
        TSemaforoNfe novo(m_banco.NewConnection(), Dono(caso.cooperadorNovo, "ESTACAO-B", vivo));
        // The callback receives the holder's name and heartbeat time, and returning true accepts
        // the takeover.
        const auto resultado = novo.Toma([&](const QString& nome, const QDateTime& batimento) {
            perguntou = true;
            nomePerguntado = nome;
            EXPECT_TRUE(batimento.isValid());
            return caso.resposta;
        });
        EXPECT_EQ(resultado == TSemaforoNfe::Tomado, caso.tomado);
        EXPECT_EQ(perguntou, caso.perguntou);
        if (perguntou) {
            EXPECT_EQ(nomePerguntado, "ANA LIMA");
        }
        // The table keeps exactly one row either way, because a takeover replaces the holder
        // instead of adding a row.
        EXPECT_EQ(Linhas(), 1);
        // The old holder learns it lost the lock, and its release leaves the new row.
        EXPECT_EQ(dono.Batimento(), !caso.tomado);
        dono.Libera();
        EXPECT_EQ(Linhas(), caso.tomado ? 1 : 0);
        novo.Libera();
    }
}

TEST_F(SemaforoNfeTest, LiberarApagaSoAPropriaLinha)
{
    TSemaforoNfe a(m_banco.NewConnection(), Dono(901, "ESTACAO-A", 100));
    ASSERT_EQ(a.Toma(nullptr), TSemaforoNfe::Tomado);
    // Cleared by "Destravar Envio" and taken by someone else meanwhile.
    m_banco.Execute({"Delete From SemaforoNFe",
                     "Insert Into SemaforoNFe (Unico, Liberado, Fk_Cooperador, Estacao, Processo, Inicio, Batimento) "
                     "Values (1, '0', 902, 'ESTACAO-B', 200, Current_Timestamp, Current_Timestamp)"});
    // The row now belongs to another cooperator, workstation and process, so a's release leaves it
    // in place.
    a.Libera();
    EXPECT_EQ(Linhas(), 1);

    TSemaforoNfe c(m_banco.NewConnection(), Dono(901, "ESTACAO-C", 300));
    // C is refused because the row written by ESTACAO-B is recent, and the message names
    // cooperator 902.
    EXPECT_EQ(c.Toma(nullptr), TSemaforoNfe::Recusado);
    EXPECT_TRUE(c.Mensagem().contains("RUI COSTA"));
}

TEST_F(SemaforoNfeTest, LinhaSemLiberadoContaComoLivre)
{
    // This row sets only its key; every other column is null.
    m_banco.Execute({"Insert Into SemaforoNFe (Unico) Values (1)"});
    TSemaforoNfe a(m_banco.NewConnection(), Dono(902, "ESTACAO-A", 100));
    EXPECT_EQ(a.Toma(nullptr), TSemaforoNfe::Tomado);
    // Batimento returns true while the holder's row is still in place, just as the replaced holder
    // in the takeover test reads false.
    EXPECT_TRUE(a.Batimento());
}

} // namespace

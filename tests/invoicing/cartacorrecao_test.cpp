// Correction letters: which notes may receive one, which letters each kind
// lists, the party shown for a note, and a letter saved with its items.
#include "lancamentos_fixture.h"

#include "cartacorrecao.h"
#include "cartacorrecaoitem.h"
#include "cartafacade.h"

#include <algorithm>

class CartaCorrecaoTest : public LancamentosTest {
protected:
    static void Grava(TBusiness& objeto)
    {
        TKxTransacao transacao;
        if (objeto.IsEditing())
            objeto.Post();
        objeto.ApplyUpdates(0);
        transacao.Commit();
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

    qint64 NovaCarta(qint64 nota, bool saida, const QStringList& erros = {})
    {
        TCartaCorrecao carta;
        carta.LoadByPk(-1);
        carta.Append();
        carta.SetFieldAsInteger(TCartaCorrecao::fk_Nota, nota);
        carta.SetFieldAsDateTime(TCartaCorrecao::Data, QDateTime(QDate(2026, 3, 12), QTime()));
        carta.SetFieldAsString(TCartaCorrecao::Saida, saida ? QStringLiteral("1") : QStringLiteral("0"));
        TCartaCorrecaoItem* itens = carta.GetItens();
        for (const QString& erro : erros) {
            itens->Append();
            itens->SetFieldAsString(TCartaCorrecaoItem::DescricaoOcorrencia, QStringLiteral("ENDERECO"));
            itens->SetFieldAsString(TCartaCorrecaoItem::DescricaoErro, erro);
            itens->Post();
        }
        Grava(carta);
        return carta.PKValue().toLongLong();
    }
};

TEST_F(CartaCorrecaoTest, OnlyIssuedOrReceivedNotesOfTheSessionCompanyMayReceiveALetter)
{
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_PREFERENCIA) VALUES (2, 'FILIAL', 1)"});
    const struct {
        int Nota;
        bool Saida;
        int Status;
        int Empresa;
    } notas[] = {
        {11, true, 1, 1}, {12, true, 2, 1}, {13, true, 7, 1}, {14, true, 8, 1}, {15, true, 10, 1}, {16, true, 2, 2},
        {21, false, 1, 1}, {22, false, 2, 1}, {23, false, 3, 1}, {24, false, 4, 1}, {25, false, 5, 1}, {26, false, 3, 2},
    };
    for (const auto& n : notas)
        InsereNota(n.Nota, n.Saida, {{QStringLiteral("FK_EMPRESA"), n.Empresa}}, n.Status);
    QString sql;
    TCartaFacade::SQLNotas(true, sql);
    EXPECT_EQ(Chaves(sql, QString::fromUtf8("Código")), (QList<qint64>{12, 13, 14}));
    TCartaFacade::SQLNotas(false, sql);
    EXPECT_EQ(Chaves(sql, QString::fromUtf8("Código")), (QList<qint64>{22, 23, 24}));

    QString nome;
    TCartaFacade::GetNomeCliForNota(12, nome);
    EXPECT_EQ(nome, QStringLiteral("CLIENTE"));
    TCartaFacade::GetNomeCliForNota(16, nome);  // another company's note
    EXPECT_EQ(nome, QString());
    TCartaFacade::GetNomeCliForNota(999, nome);
    EXPECT_EQ(nome, QString());
}

TEST_F(CartaCorrecaoTest, LettersAreSavedWithTheirItemsAndListedByKindAndCompany)
{
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_PREFERENCIA) VALUES (2, 'FILIAL', 1)"});
    InsereNota(12, true, {}, 2);
    InsereNota(22, false, {}, 3);
    InsereNota(16, true, {{QStringLiteral("FK_EMPRESA"), 2}}, 2);
    const qint64 saida = NovaCarta(12, true, {QStringLiteral("CEP ERRADO"), QStringLiteral("NUMERO ERRADO")});
    const qint64 entrada = NovaCarta(22, false, {QStringLiteral("IE ERRADA")});
    const qint64 outraEmpresa = NovaCarta(16, true, {QStringLiteral("BAIRRO")});
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAOITEM WHERE FK_CARTACORRECAO = ") + QString::number(saida)), 2);

    QString sql;
    TCartaFacade::SQLCartas(true, sql);
    EXPECT_EQ(Chaves(sql, QString::fromUtf8("Código")), QList<qint64>{saida});
    TCartaFacade::SQLCartas(false, sql);
    EXPECT_EQ(Chaves(sql, QString::fromUtf8("Código")), QList<qint64>{entrada});
    EXPECT_GT(outraEmpresa, 0);

    // Reloaded, the letter brings its items; deleted, it takes them along.
    TCartaCorrecao carta;
    ASSERT_TRUE(carta.LoadByPk(saida));
    EXPECT_EQ(carta.GetItens()->RecordCount(), 2);
    carta.Delete();
    Grava(carta);
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAO WHERE PK_CARTACORRECAO = ") + QString::number(saida)), 0);
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAOITEM WHERE FK_CARTACORRECAO = ") + QString::number(saida)), 0);
}

TEST_F(CartaCorrecaoTest, ALetterWithoutNoteOrItemTextIsRefused)
{
    InsereNota(12, true, {}, 2);
    const QString branco = QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!");
    const QString semNota = MensagemDe([&] { NovaCarta(0, true); });
    EXPECT_TRUE(semNota.contains(QStringLiteral("Nota - ")) && semNota.contains(branco)) << semNota.toStdString();
    const QString semTexto = MensagemDe([&] { NovaCarta(12, true, {QString()}); });
    EXPECT_TRUE(semTexto.contains(QStringLiteral("Descrição Erro - ")) && semTexto.contains(branco)) << semTexto.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAO")), 0);
}

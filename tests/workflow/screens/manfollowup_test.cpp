// The follow-ups of a document, offscreen: one added is listed with its user,
// newest first, under its own document only; an empty text is refused.
#include "manfollowup.h"

#include "checkacess.h"
#include "followuphandle.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace manfollowup_test {
namespace {

QStringList Textos(TKxDataSet* dados)
{
    QStringList textos;
    for (dados->First(); !dados->Eof(); dados->Next())
        textos << dados->FieldByName(QStringLiteral("USUARIO"))->AsString().trimmed() + QLatin1Char(':') +
                      dados->FieldByName(QStringLiteral("OBS"))->AsString();
    return textos;
}

TEST(ManFollowUpTest, AddedFollowUpIsListedUnderItsOwnDocument)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
        // Written before origins were kept: it belongs to every origin of its kind and key.
        "INSERT INTO ALLFOLLOWUP (PK_FOLLOWUP, FK_COOPERADOR, OBS, DATA, HORA) "
        "VALUES (900, 10, 'ANTIGO', '2026-01-01', '08:00:00')",
        "INSERT INTO ALLFOLLOWUPLINK (PK_FOLLOWUPLINK, FK_FOLLOWUP, PK_ORIGEM, PK_ORIGEMDOC) VALUES (900, 900, 77, 150)",
    });
    CheckAcess()->Carrega(10, false, false);
    TKxScriptedMessageSink caixas;

    TmanFollowUp frame;
    frame.SetDocumento(QStringLiteral("CR"), 150, 77, 100);
    ASSERT_TRUE(frame.Dados());
    EXPECT_EQ(Textos(frame.Dados()), QStringList{QStringLiteral("ANA:ANTIGO")});

    frame.edtTexto->setPlainText(QStringLiteral("Cliente pediu prorrogação"));
    frame.btnAdicionarClick();
    EXPECT_TRUE(frame.edtTexto->toPlainText().isEmpty());
    EXPECT_EQ(Textos(frame.Dados()),
              (QStringList{QStringLiteral("ANA:Cliente pediu prorrogação"), QStringLiteral("ANA:ANTIGO")}));

    // Another origin, kind or key does not see it.
    const struct {
        const char* origem;
        int tipo;
        qint64 chave;
    } outros[] = {{"CP", 150, 77}, {"CR", 210, 77}, {"CR", 150, 78}};
    for (const auto& outro : outros) {
        std::unique_ptr<TKxDataSet> lista = TFollowUpHandle::Lista(QString::fromLatin1(outro.origem), outro.tipo,
                                                                   outro.chave);
        EXPECT_FALSE(Textos(lista.get()).contains(QStringLiteral("ANA:Cliente pediu prorrogação")))
            << outro.origem << outro.tipo << outro.chave;
    }

    frame.edtTexto->setPlainText(QStringLiteral("   "));
    EXPECT_THROW(frame.btnAdicionarClick(), EKxError);
    EXPECT_EQ(frame.Dados()->RecordCount(), 2);
}

TEST(ManFollowUpTest, UnsavedDocumentTakesNoFollowUp)
{
    TKxTestDatabase db;
    TmanFollowUp frame;
    frame.SetDocumento(QStringLiteral("CR"), 150, 0);
    EXPECT_FALSE(frame.btnAdicionar->isEnabled());
    EXPECT_THROW(TFollowUpHandle::Adiciona(QStringLiteral("CR"), 150, 0, 0, QStringLiteral("x")), EKxError);
}

} // namespace
} // namespace manfollowup_test

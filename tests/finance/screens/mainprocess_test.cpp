// The finance wizard base, offscreen: button captions per page, going back
// over a pass-through page without running any work again, a final page
// marked in its caption, and cancelling while a page works.
#include "mainprocess.h"

#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace mainprocess_test {

// Pages from captions; each page's work is logged by index.
class TProcessoTeste : public TmainProcess {
public:
    explicit TProcessoTeste(const QStringList& captions)
    {
        for (int i = 0; i < captions.size(); ++i) {
            if (i == 0)
                pgcProcess->setTabText(0, captions[0]);
            else
                AdicionaPagina(captions[i]);
        }
    }

    QList<int> Trabalho;
    QList<int> Validadas;
    std::function<void(int)> NaPagina;
    using TmainProcess::FormCreate;

protected:
    void ProcessPage() override
    {
        Trabalho << pgcProcess->currentIndex();
        if (NaPagina)
            NaPagina(pgcProcess->currentIndex());
    }
    void ValidateToContinue(QWidget* pagina) override { Validadas << pgcProcess->indexOf(pagina); }
};

struct Estado {
    bool voltar;
    QString cancelar;
    QString continuar;
};

Estado Botoes(TProcessoTeste& p)
{
    return {p.btVoltar->isVisibleTo(&p), p.btCancel->text(), p.btContinuar->text()};
}

TEST(MainProcess, ButtonsFollowThePageAndGoingBackIsOptional)
{
    TProcessoTeste processo({QStringLiteral("Selecione"), QStringLiteral("Confira"), QStringLiteral("Pronto")});
    processo.CreateForm();
    EXPECT_EQ(processo.Trabalho, QList<int>({0}));
    Estado e = Botoes(processo);
    EXPECT_FALSE(e.voltar);
    EXPECT_EQ(e.cancelar, QStringLiteral("&Cancelar"));
    EXPECT_EQ(e.continuar, QStringLiteral("&Avançar >"));
    EXPECT_EQ(processo.TituloDaPagina->text(), QStringLiteral("Selecione"));
    processo.btContinuarClick();
    e = Botoes(processo);
    EXPECT_TRUE(e.voltar);
    EXPECT_EQ(e.cancelar, QStringLiteral("&Fechar"));
    processo.btContinuarClick();
    EXPECT_EQ(Botoes(processo).continuar, QStringLiteral("&Finalizar"));
    EXPECT_EQ(processo.Trabalho, QList<int>({0, 1, 2}));
    EXPECT_EQ(processo.Validadas, QList<int>({0, 1, 2}));

    // Without going back, Voltar never shows.
    TProcessoTeste semVolta({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    semVolta.CreateForm();
    semVolta.SetPodeVoltar(false);
    for (int i = 0; i < 2; ++i) {
        semVolta.btContinuarClick();
        EXPECT_FALSE(Botoes(semVolta).voltar);
        EXPECT_EQ(Botoes(semVolta).cancelar, QStringLiteral("&Cancelar"));
    }
}

TEST(MainProcess, GoingBackSkipsAPassThroughPageAndRunsNothingAgain)
{
    struct Caso {
        QString segunda;
        int paginaAoVoltar;
        QList<int> trabalho;
    };
    const Caso casos[] = {{QStringLiteral(">>Lendo Arquivo"), 0, {0, 1, 2}},
                          {QStringLiteral("Títulos Pendentes"), 1, {0, 1, 2, 1}}};
    for (const Caso& caso : casos) {
        TProcessoTeste processo({QStringLiteral("A"), caso.segunda, QStringLiteral("C")});
        processo.CreateForm();
        processo.btContinuarClick();
        processo.btContinuarClick();
        processo.btVoltarClick();
        EXPECT_EQ(processo.pgcProcess->currentIndex(), caso.paginaAoVoltar) << caso.segunda.toStdString();
        EXPECT_EQ(processo.Trabalho, caso.trabalho) << caso.segunda.toStdString();
    }
}

TEST(MainProcess, AFinalPageIsMarkedInItsCaption)
{
    TProcessoTeste processo({QStringLiteral("A"), QStringLiteral("Resumo @FIM"), QStringLiteral("Nunca")});
    processo.CreateForm();
    processo.btContinuarClick();
    EXPECT_EQ(processo.btContinuar->text(), QStringLiteral("&Finalizar"));
    EXPECT_EQ(processo.TituloDaPagina->text(), QStringLiteral("Resumo"));

    TProcessoTeste unica({QStringLiteral(">>Processando Atualizações")});
    unica.CreateForm();
    EXPECT_EQ(unica.btContinuar->text(), QStringLiteral("&Finalizar"));
    EXPECT_EQ(unica.TituloDaPagina->text(), QStringLiteral("Processando Atualizações"));
    EXPECT_TRUE(TmainProcess::PaginaDePassagem(QStringLiteral("Títulos Pendentes >>")));
    EXPECT_FALSE(TmainProcess::PaginaDePassagem(QStringLiteral("Resumo @FIM")));
}

TEST(MainProcess, CancellingWhileAPageWorksOnlySetsTheFlag)
{
    for (int resposta : {IDNO, IDYES}) {
        TProcessoTeste processo({QStringLiteral("A"), QStringLiteral("B")});
        processo.CreateForm();
        processo.show();
        bool processandoDurante = false;
        processo.NaPagina = [&](int pagina) {
            if (pagina != 1)
                return;
            processandoDurante = processo.Processando();
            EXPECT_FALSE(processo.btContinuar->isEnabled());
            TKxScriptedMessageSink sink({resposta});
            processo.btCancelClick();
            EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Confirma cancelamento do processo?")}));
        };
        processo.btContinuarClick();
        EXPECT_TRUE(processandoDurante);
        EXPECT_EQ(processo.Cancelado(), resposta == IDYES);
        EXPECT_TRUE(processo.isVisible());
        EXPECT_FALSE(processo.Processando());
        EXPECT_TRUE(processo.btContinuar->isEnabled());
    }
}

TEST(MainProcess, AFailingPageRestoresTheButtonsAndSkipsItsValidation)
{
    TProcessoTeste processo({QStringLiteral("A"), QStringLiteral("B")});
    processo.CreateForm();
    processo.NaPagina = [](int pagina) {
        if (pagina == 1)
            throw EKxError(QStringLiteral("-falhou"));
    };
    QStringList erros;
    KxSetErrorHandler([&erros](std::exception_ptr erro) {
        try {
            std::rethrow_exception(erro);
        } catch (const std::exception& e) {
            erros << QString::fromUtf8(e.what());
        }
    });
    processo.btContinuarClick();
    KxSetErrorHandler(nullptr);
    EXPECT_EQ(erros.size(), 1);
    EXPECT_FALSE(processo.Processando());
    EXPECT_TRUE(processo.btContinuar->isEnabled());
    EXPECT_EQ(processo.Validadas, QList<int>({0}));
}

}  // namespace mainprocess_test

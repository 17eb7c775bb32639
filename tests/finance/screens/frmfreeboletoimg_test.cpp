// The slips' preview, offscreen: opened through the component as the sending
// flows do, browsed with the buttons and the track bar, printed to PDF (one
// job, one page per slip of the range), copied and saved.
#include "frmfreeboletoimg.h"

#include "../boletos_fixture.h"
#include "financescreens.h"
#include "formlauncher.h"
#include "freeboleto.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "freeboletoimagem.h"
#include "freeboletolist.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace frmfreeboletoimg_test {

// Puts a scripted runner in place of the modal loop while it lives.
class Roteiro final {
public:
    explicit Roteiro(std::function<void(TfrmFreeBoletoImg*)> script)
    {
        m_anterior = KxSetModalRunner([script](QDialog* dialog) {
            auto* form = qobject_cast<TfrmFreeBoletoImg*>(dialog);
            EXPECT_NE(form, nullptr);
            if (form)
                script(form);
            return 0;
        });
    }
    ~Roteiro() { KxSetModalRunner(m_anterior); }

private:
    TKxModalRunner m_anterior;
};

class FrmFreeBoletoImgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFinanceScreens();
        m_escolhe = TfrmFreeBoletoImg::EscolheImpressora;
        m_arquivo = TfrmFreeBoletoImg::EscolheArquivo;
    }
    void TearDown() override
    {
        TfrmFreeBoletoImg::EscolheImpressora = m_escolhe;
        TfrmFreeBoletoImg::EscolheArquivo = m_arquivo;
    }

    void Preenche(int quantos)
    {
        for (int i = 0; i < quantos; ++i)
            m_boletos.Boletos().Add(boletos_fixture::Novo(i));
    }

    TFreeBoletoImagem m_boletos;
    std::function<bool(QWidget*, QPrinter&, int)> m_escolhe;
    std::function<QString(QWidget*)> m_arquivo;
};

TEST_F(FrmFreeBoletoImgTest, UmBoletoDesabilitaAsSetas)
{
    Preenche(1);
    bool visto = false;
    Roteiro roteiro([&](TfrmFreeBoletoImg* f) {
        visto = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Visualização de Boleto"));
        EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
        EXPECT_FALSE(f->ActionAnterior->isEnabled());
        EXPECT_FALSE(f->ActionProxima->isEnabled());
        EXPECT_EQ(f->TrackBar1->minimum(), 1);
        EXPECT_EQ(f->TrackBar1->maximum(), 1);
        EXPECT_EQ(f->TrackBar1->value(), 1);
        EXPECT_EQ(f->TrackTimer->interval(), 600);
        EXPECT_EQ(f->BMPBoleto->pixmap().size(), QSize(697, 1075));
    });
    m_boletos.Visualizar();
    EXPECT_TRUE(visto);
}

TEST_F(FrmFreeBoletoImgTest, AcoesBarraEMenu)
{
    Preenche(1);
    Roteiro roteiro([&](TfrmFreeBoletoImg* f) {
        struct Acao {
            QAction* acao;
            const char* texto;
            const char* dica;
            QKeySequence atalho;
        };
        const Acao acoes[] = {
            {f->ActionConfigurarImpressora, "C&onfigurar Impressora", "Configurar impressora padrão para impressão", {}},
            {f->ActionImprimir, "&Imprimir", "Imprimir boleto", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {f->ActionAnterior, "&Anterior", "Vai para o boleto anterior", {}},
            {f->ActionProxima, "&Próximo", "Vai para o próximo boleto", {}},
            {f->ActionCopiar, "&Copiar", "Copiar boleto para área de transferência", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {f->ActionSalvarImagem, "&Salvar Imagem", "Salva imagem do boleto em um arquivo externo",
             QKeySequence(Qt::CTRL | Qt::Key_S)},
            {f->ActionFecharJanela, "&Fechar", "Fechar Janela", {}},
        };
        for (const Acao& a : acoes) {
            EXPECT_EQ(a.acao->text(), QString::fromUtf8(a.texto));
            EXPECT_EQ(a.acao->toolTip(), QString::fromUtf8(a.dica));
            EXPECT_EQ(a.acao->shortcut(), a.atalho) << a.texto;
        }
        QStringList barra;
        for (QAction* a : f->ToolBar1->actions())
            barra << (a->isSeparator() ? QStringLiteral("|") : a->iconText());
        EXPECT_EQ(barra.join(QLatin1Char(',')),
                  QStringLiteral("C&onfigurar,Imprimir,|,Anterior,Próximo,|,Copiar,Salvar Imagem,|,Fechar"));
        QStringList menu;
        for (QAction* a : f->PopupMenu1->actions())
            menu << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        EXPECT_EQ(menu.join(QLatin1Char(',')),
                  QStringLiteral("ActionImprimir,ActionConfigurarImpressora,|,ActionSalvarImagem,ActionCopiar"));
    });
    m_boletos.Visualizar();
}

TEST_F(FrmFreeBoletoImgTest, SetasETrackBarPercorremALista)
{
    Preenche(3);
    Roteiro roteiro([&](TfrmFreeBoletoImg* f) {
        struct Passo {
            std::function<void()> faz;
            int indice;
            bool anterior, proxima;
        };
        const Passo passos[] = {
            {[] {}, 0, false, true},
            {[f] { f->ActionProxima->trigger(); }, 1, true, true},
            {[f] { f->ActionProxima->trigger(); }, 2, true, false},
            {[f] { f->ActionProxima->trigger(); }, 2, true, false},
            {[f] { f->ActionAnterior->trigger(); }, 1, true, true},
            {[f] { f->TrackBar1->setValue(1); }, 0, false, true},
        };
        int n = 0;
        for (const Passo& p : passos) {
            SCOPED_TRACE(n++);
            p.faz();
            EXPECT_EQ(m_boletos.Indice(), p.indice);
            EXPECT_EQ(f->TrackBar1->value(), p.indice + 1);
            EXPECT_EQ(f->ActionAnterior->isEnabled(), p.anterior);
            EXPECT_EQ(f->ActionProxima->isEnabled(), p.proxima);
        }
        // Dragging: a change soon after another waits for the timer.
        m_boletos.SetTrackBarDelay(60000);
        f->TrackBar1->setValue(3);
        EXPECT_EQ(m_boletos.Indice(), 2);
        EXPECT_TRUE(f->TrackTimer->isActive());
        EXPECT_FALSE(f->ActionAnterior->isEnabled()) << "the first slip is still the one drawn";
        f->TrackTimer->start(1);
        EXPECT_TRUE(QTest::qWaitFor([f] { return !f->ActionProxima->isEnabled(); }, 5000));
        EXPECT_TRUE(f->ActionAnterior->isEnabled());
    });
    m_boletos.Visualizar();
}

int Paginas(const QString& pdf)
{
    const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(FrmFreeBoletoImgTest, ImprimeAFaixaEscolhidaNumSoTrabalho)
{
    Preenche(3);
    struct Caso {
        QPrinter::PrintRange faixa;
        int de, ate;
        int paginas;
        int indiceFinal;
    };
    const Caso casos[] = {
        {QPrinter::Selection, 0, 0, 1, 1},
        {QPrinter::AllPages, 0, 0, 3, 2},
        {QPrinter::PageRange, 2, 3, 2, 2},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(n);
        const QString pdf = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_%1.pdf").arg(n++);
        QFile::remove(pdf);
        int oferecidos = 0;
        TfrmFreeBoletoImg::EscolheImpressora = [&](QWidget*, QPrinter& impressora, int boletos) {
            oferecidos = boletos;
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(pdf);
            impressora.setPrintRange(c.faixa);
            if (c.faixa == QPrinter::PageRange)
                impressora.setFromTo(c.de, c.ate);
            return true;
        };
        Roteiro roteiro([&](TfrmFreeBoletoImg* f) {
            f->ActionProxima->trigger();  // the second slip is the one shown
            f->ActionImprimir->trigger();
            EXPECT_EQ(m_boletos.Indice(), c.indiceFinal);
        });
        m_boletos.Visualizar();
        EXPECT_EQ(oferecidos, 3);
        EXPECT_EQ(Paginas(pdf), c.paginas);
    }
}

TEST_F(FrmFreeBoletoImgTest, RecusaNoMeioDaImpressaoFechaOTrabalho)
{
    Preenche(3);
    m_boletos.Boletos().Items(1)->Cedente.CodigoBanco = QStringLiteral("999");
    const QString pdf = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_recusa.pdf");
    QFile::remove(pdf);
    TfrmFreeBoletoImg::EscolheImpressora = [&](QWidget*, QPrinter& impressora, int) {
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf);
        impressora.setPrintRange(QPrinter::AllPages);
        return true;
    };
    QStringList mostrados;
    KxSetErrorHandler([&](std::exception_ptr erro) {
        try {
            std::rethrow_exception(erro);
        } catch (const EKxError& e) {
            mostrados << e.Message();
        }
    });
    Roteiro roteiro([&](TfrmFreeBoletoImg* f) { f->ActionImprimir->trigger(); });
    m_boletos.Visualizar();
    KxSetErrorHandler(nullptr);
    EXPECT_EQ(mostrados, QStringList({QStringLiteral("Classe não definida para o banco \"999\"")}));
    // The job was closed: a whole file with the page printed before the refusal.
    EXPECT_EQ(Paginas(pdf), 1);
}

TEST_F(FrmFreeBoletoImgTest, CopiaESalvaOBoletoMostrado)
{
    Preenche(2);
    const QString arquivo = TKxTestDatabase::WorkDir() + QStringLiteral("/preview.jpg");
    QFile::remove(arquivo);
    TfrmFreeBoletoImg::EscolheArquivo = [&](QWidget*) { return arquivo; };
    Roteiro roteiro([&](TfrmFreeBoletoImg* f) {
        f->ActionCopiar->trigger();
        f->ActionSalvarImagem->trigger();
    });
    QApplication::clipboard()->clear();
    m_boletos.Visualizar();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(697, 1075));
    QImage salva;
    ASSERT_TRUE(salva.load(arquivo, "JPG"));
    EXPECT_EQ(salva.size(), QSize(697, 1075));
}

}  // namespace frmfreeboletoimg_test

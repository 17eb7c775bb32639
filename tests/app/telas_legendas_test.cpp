#include "telas_fixture.h"

#include "frmimprimedanfe.h"
#include "kxlegendacoluna.h"
#include "formlauncher.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

// What the system composes itself must read as captions: on every screen
// opened from the menu, on every page of its tabs, no grid header shows a
// column's name ("PK_CPAG", "FK_EMPRESAS", "NUMDOCTO"), and no message shown
// while the screens open names a column ("FK_MACRO").

namespace {

QString Nome(const QWidget* w)
{
    const QString nome = w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName();
    return QStringLiteral("%1 (%2)").arg(nome, QString::fromLatin1(w->metaObject()->className()));
}

// A word of a message that is a column's name: capitals joined by an
// underscore, as "FK_OPERFISICA" or "PK_PEDIDONOTA".
bool CitaColuna(const QString& texto, QString* nome)
{
    static const QRegularExpression coluna(QStringLiteral("\\b(?:PK|FK)_[A-Z0-9_]+\\b"));
    const QRegularExpressionMatch m = coluna.match(texto);
    if (m.hasMatch())
        *nome = m.captured(0);
    return m.hasMatch();
}

class TelasLegendasFixture : public TelasFixture {
protected:
    void Falha(const QString& texto) { m_falhas << texto; }

    void ConfereCabecalhos(QWidget* raiz)
    {
        for (QAbstractItemView* grade : raiz->findChildren<QAbstractItemView*>()) {
            if (!grade->isVisible() || !grade->model())
                continue;
            QHeaderView* cabecalho = nullptr;
            if (auto* arvore = qobject_cast<QTreeView*>(grade))
                cabecalho = arvore->header();
            else if (auto* tabela = qobject_cast<QTableView*>(grade))
                cabecalho = tabela->horizontalHeader();
            if (!cabecalho || cabecalho->isHidden())
                continue;
            QAbstractItemModel* modelo = grade->model();
            for (int i = 0; i < modelo->columnCount(); ++i) {
                if (cabecalho->isSectionHidden(i))
                    continue;
                const QString titulo = modelo->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                if (KxPareceNomeDeColuna(titulo))
                    Falha(QStringLiteral("%1: cabeçalho \"%2\"").arg(Nome(grade), titulo));
            }
        }
    }

    // A root as shown, then every page of its tab widgets in turn.
    void Percorre(QWidget* raiz)
    {
        ConfereCabecalhos(raiz);
        for (QTabWidget* tab : raiz->findChildren<QTabWidget*>()) {
            if (!tab->isVisible())
                continue;
            const int original = tab->currentIndex();
            for (int i = 0; i < tab->count(); ++i) {
                if (!tab->isTabVisible(i))
                    continue;
                tab->setCurrentIndex(i);
                QApplication::processEvents();
                if (tab->currentIndex() == i)
                    ConfereCabecalhos(tab->widget(i));
            }
            tab->setCurrentIndex(original);
        }
    }

    void ConfereMensagens(int desde)
    {
        const QStringList textos = m_sink.Texts();
        for (int i = desde; i < textos.size(); ++i) {
            QString nome;
            if (CitaColuna(textos[i], &nome))
                Falha(QStringLiteral("mensagem \"%1\" cita %2").arg(textos[i], nome));
        }
    }

    QStringList m_falhas;
};

TEST_F(TelasLegendasFixture, NoScreenShowsAColumnsName)
{
    int conferidas = 0;
    const TKxModalRunner anterior = KxSetModalRunner([this, &conferidas](QDialog* dialogo) {
        ++conferidas;
        dialogo->show();
        QApplication::processEvents();
        Percorre(dialogo);
        dialogo->hide();
        return int(QDialog::Rejected);
    });
    const auto escolheImpressora = TFrmImprimeDanfe::EscolheImpressora;
    TFrmImprimeDanfe::EscolheImpressora = [](QWidget*, QPrinter&) { return false; };
    QMdiArea* area = KxMdiArea();
    ASSERT_NE(area, nullptr);
    QStringList todas;
    for (QAction* acao : AcoesDeTelas()) {
        const QString classe = ClasseDaAcao(acao);
        m_falhas.clear();
        const int mensagens = m_sink.Count();
        acao->trigger();
        QApplication::processEvents();
        if (QMdiSubWindow* janela = area->activeSubWindow()) {
            ++conferidas;
            Percorre(janela->widget());
        }
        ConfereMensagens(mensagens);
        FechaTelas();
        if (!m_falhas.isEmpty())
            todas << classe + QStringLiteral(":\n  ") + m_falhas.join(QStringLiteral("\n  "));
    }
    TFrmImprimeDanfe::EscolheImpressora = escolheImpressora;
    KxSetModalRunner(anterior);
    EXPECT_TRUE(todas.isEmpty()) << todas.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(conferidas, 50);
}

// The detector itself: what it takes for a column's name.
TEST(TelasLegendas, MessagesCitingAColumnAreCaught)
{
    QString nome;
    EXPECT_TRUE(CitaColuna(QStringLiteral("PK_PEDIDONOTA - Os Itens não foram informados!"), &nome));
    EXPECT_EQ(nome, QStringLiteral("PK_PEDIDONOTA"));
    EXPECT_TRUE(CitaColuna(QStringLiteral("Informe FK_MACRO."), &nome));
    EXPECT_FALSE(CitaColuna(QStringLiteral("Os Itens não foram informados!"), &nome));
    EXPECT_FALSE(CitaColuna(QStringLiteral("NF-e autorizada"), &nome));
}

} // namespace

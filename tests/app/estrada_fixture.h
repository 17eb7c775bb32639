#pragma once

// The road a new installation takes to its first sale, driven through the
// menus: each screen opened by its menu action, its records made with the
// navigator's buttons and the values typed into the screen's own edits.

#include "telas_fixture.h"

#include "formpadraosql.h"
#include "frmshowerros.h"
#include "kxdataset.h"
#include "kxdbcheckboxcustom.h"
#include "kxdbeditcustom.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <QTreeWidget>

#include <functional>
#include <ostream>
#include <utility>

inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}
inline void PrintTo(const QStringList& textos, std::ostream* os)
{
    *os << '{' << textos.join(QStringLiteral(" | ")).toStdString() << '}';
}

class EstradaFixture : public TelasFixture {
protected:
    using TValores = std::initializer_list<std::pair<const char*, QString>>;

    void SetUp() override
    {
        TelasFixture::SetUp();
        // A refused record's list of errors is read and closed; any other
        // modal screen goes to the step that waits for it, or to the start's
        // own runner (the company dialog).
        m_errosAntes = TfrmShowErros::ModalRunner();
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* lista) {
            lista->FormActivate();
            for (int i = 0; i < lista->LV->topLevelItemCount(); ++i)
                m_erros << lista->LV->topLevelItem(i)->text(1) + QStringLiteral(": ")
                               + lista->LV->topLevelItem(i)->text(2);
            return int(QDialog::Rejected);
        };
        TKxModalRunner inicio = KxSetModalRunner(nullptr);
        KxSetModalRunner([this, inicio](QDialog* tela) {
            if (Modal) {
                const int resposta = Modal(tela);
                if (resposta >= 0)
                    return resposta;
            }
            if (inicio)
                return inicio(tela);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = m_errosAntes;
        TelasFixture::TearDown();
    }

    // The screen the menu action opens, as a modal screen (handed to `passo`
    // while it runs) or as an MDI window (handed after the action). False
    // when no such screen opened.
    template <class T>
    bool Executa(const char* acao, const std::function<void(T*)>& passo)
    {
        bool feito = false;
        std::function<int(QDialog*)> anterior = Modal;
        Modal = [&](QDialog* tela) {
            auto* alvo = qobject_cast<T*>(tela);
            if (!alvo || feito)
                return anterior ? anterior(tela) : -1;
            feito = true;
            Modal = anterior;
            passo(alvo);
            return tela->result() ? tela->result() : int(QDialog::Accepted);
        };
        QAction* item = DM()->FindAction(QString::fromLatin1(acao));
        EXPECT_NE(item, nullptr) << acao;
        if (item)
            item->trigger();
        QApplication::processEvents();
        if (!feito) {
            Modal = anterior;
            if (QMdiArea* area = KxMdiArea())
                for (QMdiSubWindow* janela : area->subWindowList())
                    if (auto* tela = qobject_cast<T*>(janela->widget())) {
                        feito = true;
                        passo(tela);
                        break;
                    }
        }
        EXPECT_TRUE(feito) << "a ação " << acao << " não abriu a tela; caixas: " << Caixas();
        return feito;
    }

    // The screen the menu action opens.
    template <class T>
    T* Abre(const char* acao)
    {
        QAction* item = DM()->FindAction(QString::fromLatin1(acao));
        EXPECT_NE(item, nullptr) << acao;
        if (!item)
            return nullptr;
        item->trigger();
        QApplication::processEvents();
        if (QMdiArea* area = KxMdiArea())
            for (QMdiSubWindow* janela : area->subWindowList())
                if (auto* tela = qobject_cast<T*>(janela->widget()))
                    return tela;
        ADD_FAILURE() << "a ação " << acao << " não abriu a tela; caixas: " << Caixas();
        return nullptr;
    }

    // The record of that key chosen on the search page, the data page shown.
    static bool Escolhe(TFormPadraoSql* tela, TLookUpForm* lista, const char* coluna, const QVariant& chave)
    {
        if (!lista || !lista->Form() || !lista->Form()->Query)
            return false;
        if (!lista->Form()->Query->Locate(QString::fromUtf8(coluna), chave))
            return false;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        return true;
    }

    // Types each value into the screen's edit bound to that column of the
    // data set, as a user does (the whole text replaced); a column with no
    // edit of its own on the screen is set on the record as its lookup or
    // combo would set it; a column with a check box is clicked.
    static void Preenche(QWidget* tela, TKxDataSet* dados, TValores valores)
    {
        for (const auto& [coluna, texto] : valores) {
            TKxField* campo = dados->FieldByName(QString::fromLatin1(coluna));
            TKxDBEditCustom* edit = nullptr;
            for (TKxDBEditCustom* candidato : tela->findChildren<TKxDBEditCustom*>())
                if (candidato->GetField() == campo && !candidato->isReadOnly() && candidato->isEnabled()) {
                    edit = candidato;
                    break;
                }
            TKxDbCheckBoxCustom* marca = nullptr;
            for (TKxDbCheckBoxCustom* candidato : tela->findChildren<TKxDbCheckBoxCustom*>())
                if (candidato->GetField() == campo && candidato->isEnabled()) {
                    marca = candidato;
                    break;
                }
            if (marca && (texto == marca->ValueChecked() || texto == marca->ValueUnchecked())) {
                if (marca->isChecked() != (texto == marca->ValueChecked()))
                    QTest::mouseClick(marca, Qt::LeftButton);
                if (campo->AsString().trimmed() != texto)
                    campo->SetAsString(texto);
            } else if (edit) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, texto);
                edit->DataLink()->UpdateRecord();
                EXPECT_FALSE(campo->AsString().trimmed().isEmpty() && !texto.trimmed().isEmpty())
                    << coluna << ": o texto digitado não chegou ao registro (" << edit->text().toStdString() << ")";
            } else {
                campo->SetAsString(texto);
            }
        }
    }

    // Clicks a navigator button; the texts of the boxes it showed.
    QStringList Clica(TKxToolNavigator* navegador, int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink caixas(respostas);
        caixas.DefaultAnswer = IDYES;
        m_erros.clear();
        QStringList erro = Executa([&] { navegador->ButtonClick(botao); });
        return caixas.Texts() + m_erros + erro;
    }

    // What the program's last catch does with a click's failure: a silent
    // abort shows nothing, an error is shown with its text.
    static QStringList Executa(const std::function<void()>& clique)
    {
        try {
            clique();
        } catch (const EKxAbort&) {
        } catch (const std::exception& e) {
            return {QString::fromUtf8(e.what())};
        }
        return {};
    }

    // Runs one step of the road; an exception is told as the failure of that step.
    // The step's screens are closed after it.
    void Passo(const char* nome, const std::function<void()>& passo)
    {
        SCOPED_TRACE(nome);
        const int antes = m_sink.Count();
        try {
            passo();
        } catch (const std::exception& e) {
            QStringList caixas;
            for (int i = antes; i < m_sink.Count(); ++i)
                caixas << m_sink.Asked().at(i).Text;
            ADD_FAILURE() << nome << ": " << e.what() << " caixas: " << caixas.join(QStringLiteral(" | ")).toStdString();
        }
        FechaTelas();
    }

    // Triggers a screen's action (a button or menu item of its own); the
    // texts of the boxes it showed.
    QStringList Clica(QAction* acao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink caixas(respostas);
        caixas.DefaultAnswer = IDYES;
        EXPECT_TRUE(acao->isEnabled()) << acao->objectName().toStdString();
        m_erros.clear();
        QStringList erro = Executa([&] { acao->trigger(); });
        return caixas.Texts() + m_erros + erro;
    }

    // A new record on the screen's data page with those values, saved.
    // Answers the boxes shown ("" when none).
    QString Novo(TFormPadraoSql* tela, TKxDataSet* dados, TValores valores)
    {
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        QStringList caixas = Clica(tela->ToolNavigator1, nbNovo);
        Preenche(tela, dados, valores);
        caixas << Clica(tela->ToolNavigator1, nbGravar);
        return caixas.join(QLatin1Char('|'));
    }

    // What the database holds, read as another workstation would.
    QString Le(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {})) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << kxsql::Text(valor).trimmed();
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas.join(QLatin1Char('\n'));
    }

    std::string Caixas() const { return m_sink.Texts().join(QStringLiteral(" | ")).toStdString(); }

    // Answers a modal screen the step waits for (-1 leaves it to the others).
    std::function<int(QDialog*)> Modal;
    // The validation errors the screens listed.
    QStringList m_erros;

private:
    std::function<int(TfrmShowErros*)> m_errosAntes;
};

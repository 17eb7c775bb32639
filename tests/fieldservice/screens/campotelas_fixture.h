#pragma once

// The field-service screens offscreen: a database with the fixture's rows and
// the dictionary on it, and the navigator clicked as a user clicks it.
#include "../campo_fixture.h"

#include "dcmetamanager.h"
#include "frmshowerros.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QTreeWidget>

#include <ostream>

// Lists of messages print as their texts when a comparison fails.
inline void PrintTo(const QStringList& lista, std::ostream* os)
{
    *os << '"' << lista.join(QLatin1String("\" | \"")).toStdString() << '"';
}

namespace campotest {

class CampoTelasTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override { TfrmShowErros::ModalRunner() = nullptr; }

    // The boxes and error lines a click on the navigator's button shows,
    // answering the questions with `respostas` (Yes when none is left).
    static QStringList Clica(TKxToolNavigator* navegador, int botao, std::initializer_list<int> respostas = {})
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink(respostas);
        sink.DefaultAnswer = IDYES;
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }
};

} // namespace campotest

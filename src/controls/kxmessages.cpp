/*
 * Shows the program's messages. A modal box takes its icon and buttons from the flags, and hooks
 * send the data layer's warnings, notices and wait progress to these screens. Failures caught in
 * event handlers go through KxShowError, which uses an installed error handler if there is one, or
 * else chooses a notice or a box by the kind of error. The fixed save, delete and blank-field
 * boxes beep first and trim the field caption.
 */
#include "kxmessages.h"
#include "kxiconemensagem.h"

#include "grfrmmsg.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxnotice.h"
#include "kxtextutils.h"
#include "kxtoolnavigator.h"
#include "kxwaitsink.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace KxMessagesImpl {

const QString Atencao = QStringLiteral("Atenção");

// Leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text)
{
    int begin = 0;
    int end = text.size();
    // Every character at or below code 32 counts as blank: space, tab, CR, LF and the other
    // control characters, so "\tNome \r" gives "Nome".
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

TKxErrorHandler& CurrentErrorHandler()
{
    // A function-local static is built on first use, so it exists before any caller of
    // KxSetErrorHandler or KxShowError reaches it.
    static TKxErrorHandler handler;
    return handler;
}

void Beep()
{
    QApplication::beep();
}

// The wait box stays above every window: while a message box waits for an
// answer it steps aside, so that it never covers the box's buttons.
class TAfastaEspera {
public:
    TAfastaEspera() : m_espera(TMessage::Form())
    {
        // The wait box is hidden only if it is shown now; otherwise the pointer is dropped, so the
        // destructor does not show a box that was already hidden.
        if (m_espera && m_espera->isVisible())
            m_espera->hide();
        else
            m_espera = nullptr;
    }
    ~TAfastaEspera()
    {
        if (m_espera)
            m_espera->show();
    }
    TAfastaEspera(const TAfastaEspera&) = delete;
    TAfastaEspera& operator=(const TAfastaEspera&) = delete;

private:
    // If the wait box is destroyed while the message box is open, the QPointer turns null and the
    // destructor shows nothing.
    QPointer<QWidget> m_espera;
};

} // namespace KxMessagesImpl

bool KxMensagemDeSucesso(const QString& text)
{
    // Compared without accents and case: "concluído", "Concluido", "CONCLUÍDA".
    const QString plain = RemoveAccents(text).toLower();
    static const char* const kSinais[] = {"sucesso", "concluid", "com exito", "finalizad"};
    static const char* const kContra[] = {"erro", "nao foi", "nao pod", "nenhum", "falh", "problema", "invalid",
                                          "recusad", "rejeitad"};
    // The failure words are checked first and win: "Concluído com erro" becomes "concluido com
    // erro", contains "erro" and is not a success.
    for (const char* contra : kContra) {
        if (plain.contains(QLatin1String(contra)))
            return false;
    }
    for (const char* sinal : kSinais) {
        if (plain.contains(QLatin1String(sinal)))
            return true;
    }
    return false;
}

int KxIconeDaCaixa(const QString& text, int flags)
{
    // These are the icon bits of flags; an exclamation becomes an information icon when the text
    // reads as a success message.
    switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return KxMensagemDeSucesso(text) ? QMessageBox::Information : QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int KxDefaultMessageSink(const QString& caption, const QString& text, int flags)
{
    // A program run without a screen (tests, scripts) must never hang on a modal
    // box nobody can answer: log it and take the default button.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning().noquote() << "Caixa de mensagem sem resposta:" << caption << "-" << text;
        return KxDefaultAnswerOf(flags);
    }

    // It lives until the function returns, so the wait box comes back after exec whichever button
    // closed the box.
    const KxMessagesImpl::TAfastaEspera afastaEspera;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(static_cast<QMessageBox::Icon>(KxIconeDaCaixa(text, flags)));
    // The low four bits choose the buttons; any value other than Gravar/Descartar and Yes/No gets
    // a single OK.
    if ((flags & 0x0F) == MB_GRAVARDESCARTAR) {
        QPushButton* gravar = box.addButton(QStringLiteral("Gravar"), QMessageBox::AcceptRole);
        QPushButton* descartar = box.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
        QPushButton* cancelar = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        box.setDefaultButton(gravar);
        box.setEscapeButton(cancelar);
        box.exec();
        if (box.clickedButton() == gravar)
            return IDYES;
        // Closing by Escape or by the title bar counts as Cancelar, the escape button, and answers
        // IDCANCEL.
        return box.clickedButton() == descartar ? IDNO : IDCANCEL;
    }
    if ((flags & 0x0F) == MB_YESNO) {
        QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        // Any close other than Sim answers IDNO, because Não is the escape button.
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return IDOK;
}

void KxInstallMessageHooks()
{
    KxSetDefaultMessageSink(KxDefaultMessageSink);
    TKxDataSet::ShowMessageHook = [](const QString& message) { KxShowMessage(message); };
    KxSetNoticeHandler([](const QString& text, int kind) { Mensagem(text, kind); });
    // The wait sink is three callbacks in order: start with a text and a maximum, advance one
    // step, and hide.
    KxSetWaitSink({[](const QString& text, int max) { TMessage::Show(text, max); }, [] { TMessage::Step(); },
                   [] { TMessage::Hide(); }});
}

void KxSetErrorHandler(TKxErrorHandler handler)
{
    KxMessagesImpl::CurrentErrorHandler() = std::move(handler);
}

void KxShowError(std::exception_ptr error)
{
    if (!error)
        return;
    // This is a copy, so the running handler stays alive even if it calls KxSetErrorHandler and
    // replaces the stored one.
    const TKxErrorHandler handler = KxMessagesImpl::CurrentErrorHandler();
    if (handler) {
        handler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const EKxAbort&) {
    } catch (const EKxError& e) {
        // Refusals go to Mensagem as a plain notice; other errors get a modal box titled Erro.
        if (e.IsRefusal())
            Mensagem(e.Message(), 0);
        else
            CaixaMensagem(e.Message(), QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
    } catch (const std::exception& e) {
        // Any other standard exception shows its what() text, read as UTF-8.
        CaixaMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
    } catch (...) {
        CaixaMensagem(QStringLiteral("Erro desconhecido."), QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
    }
}

void MensagemErroGravar()
{
    KxMessagesImpl::Beep();
    CaixaMensagem(QStringLiteral("Ocorreu um erro ao tentar gravar as \rinformações no Banco de Dados!"),
                  QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
}

void MensagemErroExcluir()
{
    KxMessagesImpl::Beep();
    CaixaMensagem(QStringLiteral("Ocorreu um erro ao tentar Excluir as \rinformações no Banco de Dados!"),
                  QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
}

void MensagemCampoEmBranco(QString fieldCaption)
{
    KxMessagesImpl::Beep();
    // The caption comes trimmed, so " Nome\n" gives "O campo Nome não pode estar em branco!".
    CaixaMensagem(QStringLiteral("O campo ") + KxMessagesImpl::TrimBlanks(fieldCaption)
                      + QStringLiteral(" não pode estar em branco!"),
                  KxMessagesImpl::Atencao, MB_ICONEXCLAMATION, MB_OK);
}

void MensagemCampoZero(QString fieldCaption)
{
    KxMessagesImpl::Beep();
    CaixaMensagem(QStringLiteral("O campo ") + KxMessagesImpl::TrimBlanks(fieldCaption)
                      + QStringLiteral(" não pode ser zero!"),
                  KxMessagesImpl::Atencao, MB_ICONEXCLAMATION, MB_OK);
}

int PerguntaGravar(const QString& text)
{
    const int answer = CaixaMensagem(text, KxMessagesImpl::Atencao, MB_ICONQUESTION, MB_GRAVARDESCARTAR);
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

bool PermiteSairEdicao(QWidget* pageControl, TKxToolNavigator* navigator)
{
    Q_UNUSED(pageControl);
    auto editing = [navigator]() {
        // A null navigator, or one without a data set, counts as not editing, so the function
        // answers true without clicking anything.
        const TKxClientDataSet* dataSet = navigator ? navigator->KxDataSet() : nullptr;
        return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    };
    if (!editing())
        return true;
    navigator->ButtonClick(nbCancelar);
    // This is checked again after the click: if the user keeps the edit when Cancelar asks, the
    // data set is still editing and leaving is refused.
    return !editing();
}

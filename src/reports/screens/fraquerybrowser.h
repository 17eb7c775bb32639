#pragma once

#include "frmenviaremail.h"
#include "grprocessor.h"
#include "grreportrender.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class TKxDataSet;

// A stored report run for the record a screen shows: the record's non-null
// fields become the report's parameters ("TABELA.CAMPO=valor"), the pages are
// shown one at a time with "&Voltar" and "&Avançar", and "Enviar " mails them
// to the record's client. The pages are JPEG pictures (the program holds no
// web browser); a page name "RL…_<n>.<ext>" pages, any other name does not.
class TFraQueryBrowser final : public QWidget {
    Q_OBJECT
public:
    explicit TFraQueryBrowser(QWidget* parent = nullptr);
    ~TFraQueryBrowser() override;

    QScrollArea* Browser = nullptr;
    QLabel* PageView = nullptr;
    QPushButton* btnVoltar = nullptr;
    QPushButton* btnAvancar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnEnviar = nullptr;

    void SetDataSet(TKxDataSet* dataSet) { m_dataSet = dataSet; }
    // Without a record, these texts are the parameters.
    QStringList PresetParams;
    void AttachToSheet(QWidget* sheet);
    void ExecuteQuery(const QString& key);
    QStringList ParamTexts() const;
    void ShowFile(const QString& file);
    void ParsePageName();
    void GoPage(int delta);
    void Enviar();

    int PageNo() const { return m_page; }
    QString Pattern() const { return m_pattern; }
    QString ShownFile() const;
    bool IsPDF() const { return m_pdf; }
    QString LastKey() const { return m_key; }
    TEmailContactArray Contacts;

    // Runs the stored report (no parameters asked, no preview); tests replace it.
    std::function<void(const QString& key, const QStringList& params, TGRReportRenderOutFiles& files,
                       TGRReportPrintMode mode)>
        Runner;
    // The client's contacts as (name, e-mail) pairs; tests replace it.
    std::function<TEmailContactArray(qint64 cliFor)> ClientContacts;
    // Shows the mail form (modal); tests replace it.
    std::function<void(TfrmEnviarEmail& form)> ShowMail;

private:
    QPointer<TKxDataSet> m_dataSet;
    QString m_folder;
    QString m_name;
    QString m_pattern;
    int m_page = -1;
    QString m_key;
    bool m_pdf = false;
};

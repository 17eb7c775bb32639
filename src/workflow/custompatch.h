#pragma once

#include <QString>

#include <functional>

// One data correction: an identifier, the caption the corrections screen
// lists and the work. The manager sets the three notifications before each
// run; a patch reports through them and never shows anything itself (a
// question goes through the message sink, a typed input through a hook that
// the screen installs), so every patch runs and is tested headless.
class TCustomPatch {
public:
    TCustomPatch(int id, const QString& descricao);
    virtual ~TCustomPatch();
    TCustomPatch(const TCustomPatch&) = delete;
    TCustomPatch& operator=(const TCustomPatch&) = delete;

    // The work; the base only starts an empty progress range.
    virtual void Executa();

    int ID = 0;
    QString Descricao;
    bool UsaTransacao = true;
    // Optional product code the screen gives before the run.
    QString Produto;

    std::function<void(int maximo)> OnInicio;
    std::function<void(TCustomPatch* patch)> OnPasso;
    std::function<void(const QString& texto)> OnMensagem;

protected:
    // A new progress range; a failing handler does not stop the patch.
    void IniciaProgresso(int maximo);
    void Avanca(int passos = 1);
    void EnviaMensagem(const QString& texto);
};

# Opt-in: -DSORVANE_SANITIZE=address,undefined
set(SORVANE_SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with")
if(SORVANE_SANITIZE)
    add_compile_options(-fsanitize=${SORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${SORVANE_SANITIZE})
endif()

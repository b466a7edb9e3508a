// kit library glkit
